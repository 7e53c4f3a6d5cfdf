// The canonical record's enumerations and small forms: the fifteen document formats with their
// stored names, extensions and labels, the readers of stored format and unit-kind words, the
// unit-render identity and the geometry JSON.
#include <gtest/gtest.h>

#include <string>

#include "document_canonical/canonical_document.h"
#include "document_canonical/document_format.h"
#include "document_canonical/source_unit_kind.h"

namespace tamrel::document_canonical {
namespace {

TEST(CanonicalRecord, EveryDocumentFormatHasItsNameExtensionAndLabel) {
  struct Row {
    DocumentFormat format;
    std::string_view name;
    std::string_view extension;
    std::string_view label;
  };
  const Row rows[] = {
      {DocumentFormat::Pdf, "pdf", "pdf", "PDF"},
      {DocumentFormat::Doc, "doc", "doc", "Word"},
      {DocumentFormat::Docx, "docx", "docx", "Word"},
      {DocumentFormat::Ppt, "ppt", "ppt", "PowerPoint"},
      {DocumentFormat::Pptx, "pptx", "pptx", "PowerPoint"},
      {DocumentFormat::Odt, "odt", "odt", "OpenDocument text"},
      {DocumentFormat::Odp, "odp", "odp", "OpenDocument presentation"},
      {DocumentFormat::Rtf, "rtf", "rtf", "RTF"},
      {DocumentFormat::Epub, "epub", "epub", "EPUB"},
      {DocumentFormat::Excel, "excel", "xlsx", "Excel"},
      {DocumentFormat::Ods, "ods", "ods", "OpenDocument spreadsheet"},
      {DocumentFormat::Csv, "csv", "csv", "CSV"},
      {DocumentFormat::Html, "html", "html", "HTML"},
      {DocumentFormat::Text, "plain_text", "txt", "Text"},
      {DocumentFormat::ImageBundle, "image_bundle", "jpg", "Notes"},
  };
  ASSERT_EQ(std::size(rows), document_format_count);
  for (std::size_t i = 0; i < std::size(rows); ++i) {
    const Row& row = rows[i];
    SCOPED_TRACE(std::string(row.name));
    EXPECT_EQ(static_cast<std::size_t>(row.format), i);
    EXPECT_EQ(document_format_name(row.format), row.name);
    EXPECT_EQ(document_format_extension(row.format), row.extension);
    EXPECT_EQ(document_format_label(row.format), row.label);
    // Every stored name reads back as its own format.
    EXPECT_EQ(parse_document_format(row.name), row.format);
  }
}

TEST(CanonicalRecord, FormatReaderAcceptsOlderWordsAndRefusesOthers) {
  EXPECT_EQ(parse_document_format("xls"), DocumentFormat::Excel);
  EXPECT_EQ(parse_document_format("xlsx"), DocumentFormat::Excel);
  EXPECT_EQ(parse_document_format("text"), DocumentFormat::Text);
  EXPECT_EQ(parse_document_format("image"), DocumentFormat::ImageBundle);
  for (const std::string_view word : {"PDF", "", "txt", "pdf ", "jpg", "image-bundle"}) {
    SCOPED_TRACE(std::string(word));
    const auto parsed = parse_document_format(word);
    ASSERT_FALSE(parsed.has_value());
    EXPECT_EQ(parsed.error().code, "invalid_document_format");
    EXPECT_EQ(parsed.error().message, "The saved document format is not supported by this tamrel build.");
  }
}

TEST(CanonicalRecord, UnitKindReaderAcceptsTheSevenWordsAndBlock) {
  const std::pair<std::string_view, SourceUnitKind> words[] = {
      {"page", SourceUnitKind::Page},
      {"slide", SourceUnitKind::Slide},
      {"chapter", SourceUnitKind::Chapter},
      {"section", SourceUnitKind::Section},
      {"segment", SourceUnitKind::Segment},
      {"image", SourceUnitKind::Image},
      {"time_segment", SourceUnitKind::TimeSegment},
      {"block", SourceUnitKind::Section},
  };
  for (const auto& [word, kind] : words) {
    SCOPED_TRACE(std::string(word));
    EXPECT_EQ(parse_source_unit_kind(word), kind);
  }
  for (const std::string_view word : {"Page", "pages", "time segment", ""}) {
    const auto parsed = parse_source_unit_kind(word);
    ASSERT_FALSE(parsed.has_value());
    EXPECT_EQ(parsed.error(),
              CommandError("invalid_document_source_unit",
                           "The saved document source-unit kind is not supported by this tamrel build."));
  }
}

TEST(CanonicalRecord, UnitRenderIdentityHasSixDigits) {
  EXPECT_EQ(unit_render_asset_id(1), "unit-render:000001");
  EXPECT_EQ(unit_render_asset_id(123456), "unit-render:123456");
  EXPECT_EQ(unit_render_asset_id(1234567), "unit-render:1234567");
}

TEST(CanonicalRecord, GeometryJsonRoundTripsInKeyOrder) {
  std::string text;
  write_block_geometry_json(BlockGeometry{0.1, 2, -0.5, 1e-7}, text);
  EXPECT_EQ(text, R"({"x":0.1,"y":2.0,"width":-0.5,"height":1e-7})");
  EXPECT_EQ(read_block_geometry_json(text), (BlockGeometry{0.1, 2, -0.5, 1e-7}));
  EXPECT_EQ(read_block_geometry_json(R"({"height":4,"width":3,"y":2,"x":1})"), (BlockGeometry{1, 2, 3, 4}));
  for (const std::string_view refused : {R"({"x":1,"y":2,"width":3})", R"({"x":1,"y":2,"width":3,"height":4,"z":0})",
                                         "[1,2,3,4]", "null", R"({"x":"1","y":2,"width":3,"height":4})"}) {
    SCOPED_TRACE(std::string(refused));
    EXPECT_FALSE(read_block_geometry_json(refused).has_value());
  }
}

}  // namespace
}  // namespace tamrel::document_canonical
