#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "morvane/extraction/office/office_package.h"

namespace morvane {
namespace {

using tamrel::json::Value;

TEST(MorvaneOfficePackage, RowsToTabText) {
  EXPECT_EQ(rows_to_tab_text({{"a", "b"}, {"c"}}), "a\tb\nc\n");
  EXPECT_EQ(rows_to_tab_text({{""}}), "\n");
  EXPECT_EQ(rows_to_tab_text({{}}), "\n");
  EXPECT_EQ(rows_to_tab_text({}), "");
  EXPECT_EQ(rows_to_tab_text({{"x\ty", "z\n"}}), "x\ty\tz\n\n");
}

TEST(MorvaneOfficePackage, ResolvePackageRelativePath) {
  using E = PackagePathError;
  struct Case {
    std::string_view base;
    std::string_view target;
    std::variant<std::string, PackagePathError> result;
  };
  const Case cases[] = {
      {"word", "media/image1.png", std::string("word/media/image1.png")},
      {"word", "../customXml/item1.xml", std::string("customXml/item1.xml")},
      {"word", "/ppt/media/a.png", std::string("ppt/media/a.png")},
      {"word", "media\\image1.png", std::string("word/media/image1.png")},
      {"word", "./media//./a.png", std::string("word/media/a.png")},
      {"ppt/slides/../slides", "../media/a.png", std::string("ppt/media/a.png")},
      {"", "a.png", std::string("a.png")},
      {"word", "../../a.png", E::EscapesRoot},
      {"..", "a.png", E::EscapesRoot},
      {"word", "/../a.png", E::EscapesRoot},
      {"word", std::string_view("a\0b", 3), E::ContainsNul},
      {"word", "//server/share", E::AbsolutePrefix},
      {"word", "\\\\server\\share", E::AbsolutePrefix},
      {"word", "C:/x.png", E::AbsolutePrefix},
      {"word", "c:x.png", E::AbsolutePrefix},
      {"word", "1:x.png", std::string("word/1:x.png")},
      {"word", "..", E::EmptyResult},
      {"", "", E::EmptyResult},
      {"word", "/", E::EmptyResult},
  };
  for (const auto& c : cases) {
    const auto resolved = resolve_package_relative_path(c.base, c.target);
    if (std::holds_alternative<std::string>(c.result)) {
      ASSERT_TRUE(resolved) << c.target;
      EXPECT_EQ(*resolved, std::get<std::string>(c.result)) << c.target;
    } else {
      ASSERT_FALSE(resolved) << c.target;
      EXPECT_EQ(resolved.error(), std::get<PackagePathError>(c.result)) << c.target;
    }
  }
}

TEST(MorvaneOfficePackage, DetectImageFormat) {
  std::string emf(44, '\0');
  emf[0] = 1;
  emf.replace(40, 4, " EMF");
  std::string emf_short = emf.substr(0, 43);
  const std::pair<std::string, std::string_view> cases[] = {
      {"", "unknown"},
      {"BM", "bmp"},
      {"B", "unknown"},
      {"PN", "unknown"},
      {"\xFF\xD8\xFF", "jpeg"},
      {"\x89PNG\r\n", "png"},
      {"\x89PN", "unknown"},
      {"GIF89a", "gif"},
      {"BMxx", "bmp"},
      {"<svg xmlns=", "svg"},
      {"<?xml version", "svg"},
      {std::string("II*\0", 4), "tiff"},
      {std::string("MM\0*", 4), "tiff"},
      {std::string("RIFF\x10\0\0\0WEBPVP8 ", 16), "webp"},
      {std::string("RIFF\x10\0\0\0WAVEfmt ", 16), "unknown"},
      {std::string("\xD7\xCD\xC6\x9A\0\0", 6), "wmf"},
      {emf, "emf"},
      {emf_short, "unknown"},
      {"plain text", "unknown"},
  };
  for (const auto& [bytes, format] : cases) {
    EXPECT_EQ(detect_image_format(std::span<const std::uint8_t>(
                  reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size())),
              format)
        << bytes;
  }
}

TEST(MorvaneOfficePackage, MetadataValues) {
  EXPECT_EQ(take_metadata_text(std::nullopt), std::nullopt);
  EXPECT_EQ(take_metadata_text(Value("t")), "t");
  EXPECT_EQ(take_metadata_text(Value(1)), std::nullopt);

  tamrel::json::Array mixed{Value("a"), Value(2), Value("b")};
  EXPECT_EQ(take_metadata_text_list(Value(mixed)), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(take_metadata_text_list(Value(tamrel::json::Array{Value(1)})), std::vector<std::string>{});
  EXPECT_EQ(take_metadata_text_list(Value("a")), std::nullopt);
  EXPECT_EQ(take_metadata_text_list(std::nullopt), std::nullopt);

  EXPECT_EQ(take_metadata_comma_list(Value(" a, b ,,c ")), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(take_metadata_comma_list(Value(" , ,")), std::vector<std::string>{});
  EXPECT_EQ(take_metadata_comma_list(Value(tamrel::json::Array{})), std::nullopt);
}

TEST(MorvaneOfficePackage, ProcessingWarnings) {
  InternalDocument document = internal_document_new("odt");
  push_processing_warning(document, new_processing_warning("odt", "first"));
  push_processing_warning(document, new_processing_warning("odt", "first"));
  ASSERT_EQ(document.processing_warnings.size(), 2u);
  EXPECT_EQ(document.processing_warnings[1], (ProcessingWarning{"odt", "first"}));
}

}  // namespace
}  // namespace morvane
