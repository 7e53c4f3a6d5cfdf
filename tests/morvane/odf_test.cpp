#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <fmt/format.h>

#include "archive_builders.h"
#include "libzip_builder.h"
#include "morvane/extraction/odf/odf_readers.h"

namespace morvane {
namespace {

using xml::XmlDocument;

constexpr std::string_view kNamespaces =
    " xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\""
    " xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\""
    " xmlns:fo=\"urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0\""
    " xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\""
    " xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\""
    " xmlns:draw=\"urn:oasis:names:tc:opendocument:xmlns:drawing:1.0\""
    " xmlns:svg=\"urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0\""
    " xmlns:xlink=\"http://www.w3.org/1999/xlink\"";

XmlDocument tree(std::string_view body) {
  auto document = xml::parse_xml_tree("<office:document" + std::string(kNamespaces) + ">" +
                                      std::string(body) + "</office:document>");
  if (!document) throw std::runtime_error(document.error().text());
  return std::move(*document);
}

ZipArchive open_archive(const std::string& bytes) {
  auto archive = ZipArchive::open_memory(std::string_view(bytes));
  if (!archive) throw std::runtime_error(archive.error());
  return std::move(*archive);
}

TEST(MorvaneOdf, TextStyles) {
  const auto doc = tree(
      "<office:styles>"
      "<style:style style:name=\"Same\"><style:text-properties fo:font-weight=\"bold\"/></style:style>"
      "<style:style style:name=\"Numeric\"><style:text-properties fo:font-weight=\"700\"/></style:style>"
      "<style:style><style:text-properties fo:font-weight=\"bold\"/></style:style>"
      "</office:styles>"
      "<style:style style:name=\"Loose\"><style:text-properties fo:font-weight=\"bold\"/></style:style>"
      "<office:automatic-styles>"
      "<style:style style:name=\"Same\"><style:text-properties fo:font-style=\"italic\"/></style:style>"
      "<style:style style:name=\"Two\"><style:text-properties fo:font-weight=\"bold\"/>"
      "<style:text-properties fo:font-style=\"italic\"/></style:style>"
      "<style:style style:name=\"Undone\"><style:text-properties fo:font-weight=\"bold\"/>"
      "<style:text-properties fo:font-weight=\"normal\"/></style:style>"
      "<style:style style:name=\"Cap\"><style:text-properties fo:font-weight=\"Bold\" "
      "style:text-underline-style=\"\" style:text-line-through-style=\"none\" fo:color=\"#000000\" "
      "fo:font-size=\"120%\"/></style:style>"
      "<style:style style:name=\"Black\"><style:text-properties style:text-underline-style=\"none\" "
      "style:text-line-through-style=\"solid\" fo:color=\"#000\"/></style:style>"
      "<style:style style:name=\"Written\"><style:text-properties fo:font-weight=\"bold\" "
      "fo:color=\"#FF0000\"/></style:style>"
      "<div><style:style style:name=\"Nested\"/></div>"
      "</office:automatic-styles>");
  const auto styles = read_odf_text_styles(doc, doc.root());
  EXPECT_EQ(styles.size(), 7u);
  EXPECT_FALSE(styles.contains("Loose"));
  EXPECT_FALSE(styles.contains("Nested"));
  EXPECT_EQ(styles.at("Same"), (OdfTextStyle{.italic = true}));  // the later container wins
  EXPECT_EQ(styles.at("Numeric"), OdfTextStyle{});
  EXPECT_EQ(styles.at("Two"), (OdfTextStyle{.bold = true, .italic = true}));
  EXPECT_EQ(styles.at("Undone"), OdfTextStyle{});
  EXPECT_EQ(styles.at("Cap"), (OdfTextStyle{.underline = true, .font_size = "120%"}));
  EXPECT_EQ(styles.at("Black"), (OdfTextStyle{.strikethrough = true, .color = "#000"}));
  EXPECT_EQ(styles.at("Written"), (OdfTextStyle{.bold = true, .color = "#FF0000"}));
  EXPECT_TRUE(read_odf_text_styles(tree("<office:body/>"), 0).empty());
}

TEST(MorvaneOdf, ListStyles) {
  const auto doc = tree(
      "<office:automatic-styles>"
      "<text:list-style style:name=\"Mixed\"><text:list-level-style-bullet/>"
      "<text:list-level-style-number/></text:list-style>"
      "<text:list-style style:name=\"Bullets\"><text:list-level-style-bullet/>"
      "<text:list-level-style-image/></text:list-style>"
      "<text:list-style style:name=\"Empty\"/><text:list-style/>"
      "<x><text:list-style style:name=\"Nested\"><text:list-level-style-number/></text:list-style></x>"
      "</office:automatic-styles>");
  const auto styles = read_odf_list_styles(doc, doc.root());
  EXPECT_EQ(styles, (std::unordered_map<std::string, bool>{
                        {"Mixed", true}, {"Bullets", false}, {"Empty", false}}));
}

TEST(MorvaneOdf, CollectText) {
  const std::string note = "<text:note text:note-class=\"{}\">{}<text:note-body>{}</text:note-body></text:note>";
  struct Case {
    std::string body;
    std::optional<std::string> text;
  };
  const Case cases[] = {
      {"<text:p>one</text:p><text:p>  </text:p><text:p>two</text:p>", "one\ntwo"},
      {"lead<text:p>para</text:p>tail", "lead\nparatail"},
      {"<text:p>a<text:tab/>b<text:line-break/>c</text:p>", "a\tb\nc"},
      {"<text:p>two<text:s text:c=\"3\"/>words</text:p>", "twowords"},
      {"<text:p>before" +
           fmt::format(fmt::runtime(note), "footnote", "<text:note-citation>1</text:note-citation>",
                       "<text:p>Body</text:p><text:p>More</text:p>") +
           "after</text:p>",
       "before\n[footnote 1: Body\nMore]after"},
      {"<text:p>" + fmt::format(fmt::runtime(note), "endnote", "", "<text:p>End</text:p>") + "</text:p>",
       "[endnote: End]"},
      {"<text:p>" + fmt::format(fmt::runtime(note), "other", "<text:note-citation>*</text:note-citation>", "") +
           "</text:p>",
       "[footnote *]"},
      {"<text:p>" + fmt::format(fmt::runtime(note), "footnote", "<text:note-citation> </text:note-citation>", " ") +
           "</text:p>",
       std::nullopt},
      {"<table:table><table:table-column/><table:table-header-rows><table:table-row>"
       "<table:table-cell><text:p>A</text:p></table:table-cell><table:table-cell><text:p>B</text:p>"
       "</table:table-cell></table:table-row></table:table-header-rows><table:table-row/>"
       "<table:table-row><table:table-cell/><table:table-cell><text:p>2</text:p></table:table-cell>"
       "</table:table-row></table:table>",
       "A | B\n | 2"},
      {"<text:p>Page <text:page-number>3</text:page-number> of <text:page-count>9</text:page-count>"
       "<office:annotation><text:p>note</text:p></office:annotation></text:p>",
       "Page  of"},
      {"<text:p><text:span>word<text:s/>second</text:span> end</text:p>", "word end"},
      {"<text:p><text:a><text:span>in</text:span>side</text:a></text:p>", "inside"},
      {"<text:bookmark/>", std::nullopt},
      {"", std::nullopt},
      {"only text", "only text"},
  };
  for (const auto& c : cases) {
    const auto doc = tree(c.body);
    EXPECT_EQ(collect_odf_text(doc, doc.root()), c.text) << c.body;
  }
  std::vector<std::string> pieces;
  append_text_line(pieces, "  ");
  append_text_line(pieces, " a ");
  append_text_line(pieces, "b");
  EXPECT_EQ(pieces, (std::vector<std::string>{"a", "\n", "b"}));
}

TEST(MorvaneOdf, DeepContentIsWalkedWithoutRecursion) {
  std::string body;
  for (int i = 0; i < 50'000; ++i) body += "<text:span>";
  body += "deep";
  for (int i = 0; i < 50'000; ++i) body += "</text:span>";
  auto document = xml::parse_xml_tree("<r" + std::string(kNamespaces) + ">" + body + "</r>",
                                      {.max_depth = 100'001});
  ASSERT_TRUE(document);
  EXPECT_EQ(collect_odf_text(*document, document->root()), "deep");
}

TEST(MorvaneOdf, Pictures) {
  const std::string bytes = testing::write_zip_with_libzip({
      {"Pictures/", "", false},
      {"Pictures/a.JPG", "jpegdata", false},
      {"Pictures/noext", "x", false},
      {"Pictures/sub/m.emf", "emf", false},
      {"Pictures/t.TIF", "tiff", false},
      {"pictures/low.png", "low", false},
      {"Pictures/empty.png", "", false},
  });
  ZipArchive archive = open_archive(bytes);
  const auto pictures = collect_odf_pictures(archive).value();
  std::map<std::string, std::string> formats;
  for (const auto& [name, picture] : pictures) formats[name] = picture.format;
  EXPECT_EQ(formats, (std::map<std::string, std::string>{{"Pictures/a.JPG", "jpeg"},
                                                         {"Pictures/noext", "png"},
                                                         {"Pictures/sub/m.emf", "png"},
                                                         {"Pictures/t.TIF", "tiff"}}));
  EXPECT_EQ(std::string(pictures.at("Pictures/a.JPG").data.begin(),
                        pictures.at("Pictures/a.JPG").data.end()),
            "jpegdata");
}

TEST(MorvaneOdf, PicturesAreHeldTo500MiBInAll) {
  // Four pictures of 100 MiB and one of 100 MiB + 1, cut to 100 MiB: exactly 524,288,000 bytes.
  const std::string hundred(104'857'600, 'p');
  std::vector<testing::ZipEntrySpec> entries;
  for (int i = 0; i < 4; ++i) entries.push_back({fmt::format("Pictures/{}.png", i), hundred, true});
  const std::string hundred_and_one = hundred + "x";
  entries.push_back({"Pictures/4.png", hundred_and_one, true});
  {
    const std::string bytes = testing::write_zip_with_libzip(entries);
    ZipArchive archive = open_archive(bytes);
    const auto pictures = collect_odf_pictures(archive);
    ASSERT_TRUE(pictures) << pictures.error().to_string();
    EXPECT_EQ(pictures->size(), 5u);
    EXPECT_EQ(pictures->at("Pictures/4.png").data.size(), 104'857'600u);
  }
  entries.push_back({"Pictures/5.png", "y", false});
  const std::string bytes = testing::write_zip_with_libzip(entries);
  ZipArchive archive = open_archive(bytes);
  const auto pictures = collect_odf_pictures(archive);
  ASSERT_FALSE(pictures);
  EXPECT_EQ(pictures.error().to_string(),
            "Security violation: Content too large: 524288001 bytes (max: 524288000 bytes)");
}

struct ElementSummary {
  std::string kind;
  std::uint32_t index;
  std::string text;
  std::uint16_t depth;
  std::string src;
  friend bool operator==(const ElementSummary&, const ElementSummary&) = default;
  friend std::ostream& operator<<(std::ostream& out, const ElementSummary& e) {
    return out << e.kind << "/" << e.index << "/" << e.text << "/" << e.depth << "/" << e.src;
  }
};

std::vector<ElementSummary> summary(const InternalDocument& document) {
  std::vector<ElementSummary> out;
  for (const auto& element : document.elements) {
    std::string src;
    if (element.attributes) {
      for (const auto& [key, value] : *element.attributes) {
        if (key == "src") src = value;
      }
    }
    out.push_back({std::string(element.kind.name()),
                   element.kind.code == InternalElementKind::ListStart ||
                           element.kind.code == InternalElementKind::ListItem
                       ? element.kind.small
                       : element.kind.index,
                   element.text, element.depth, src});
  }
  return out;
}

TEST(MorvaneOdf, FrameImages) {
  OdfPictures pictures;
  pictures["Pictures/a.png"] = OdfPicture{{1, 2, 3}, "png"};
  const OdfFormulas formulas = {{"Object 1", "x^{2}"}, {"Object 1/", "x^{2}"}};
  const std::string placeholder_warning =
      "Image reference './Pictures/a.png' could not be resolved to embedded image data (expected "
      "under Pictures/); a text placeholder was extracted instead of the image";
  struct Case {
    std::string frame;
    std::vector<ElementSummary> elements;
    std::size_t images;
    std::vector<std::string> warnings;
  };
  const Case cases[] = {
      {"<draw:frame><svg:title>T</svg:title><draw:image xlink:href=\"Pictures/a.png\"/>"
       "<draw:image xlink:href=\"Pictures/a.png\"/></draw:frame>",
       {{"image", 0, "T", 1, "Pictures/a.png"}, {"image", 1, "T", 1, "Pictures/a.png"}},
       2,
       {}},
      {"<draw:frame><draw:image xlink:href=\"./Pictures/a.png\"/></draw:frame>",
       {{"image", kNoImageIndex, "./Pictures/a.png", 0, "./Pictures/a.png"}},
       0,
       {placeholder_warning}},
      {"<draw:frame svg:title=\"   \"><draw:image/></draw:frame>",
       {{"image", kNoImageIndex, "   ", 0, ""}},
       0,
       {}},
      {"<draw:frame><svg:title>  </svg:title><svg:desc>Described</svg:desc>"
       "<draw:image xlink:href=\"Pictures/a.png\"/></draw:frame>",
       {{"image", 0, "Described", 1, "Pictures/a.png"}},
       1,
       {}},
      {"<draw:frame><draw:object xlink:href=\"./Object 1\"/>"
       "<draw:image xlink:href=\"./ObjectReplacements/Object 1\"/></draw:frame>",
       {{"formula", 0, "x^{2}", 1, ""}},
       0,
       {}},
      {"<draw:frame><draw:object xlink:href=\"./Object 9\"/>"
       "<draw:image xlink:href=\"./Pictures/a.png\"/></draw:frame>",
       {{"image", kNoImageIndex, "./Pictures/a.png", 0, "./Pictures/a.png"}},
       0,
       {placeholder_warning}},
      {"<draw:frame><draw:text-box><draw:frame><draw:image xlink:href=\"Pictures/a.png\"/>"
       "</draw:frame></draw:text-box></draw:frame>",
       {},
       0,
       {}},
  };
  for (const auto& c : cases) {
    const auto doc = tree(c.frame);
    InternalDocumentBuilder builder("odt");
    builder.push_list_start(false);  // placeholders stand at depth 0 whatever the builder's depth
    const std::uint32_t frame = doc.node(doc.root()).first_child;
    read_odf_frame_image(doc, frame, pictures, formulas, builder);
    const InternalDocument& document = builder.document();
    auto elements = summary(document);
    elements.erase(elements.begin());
    EXPECT_EQ(elements, c.elements) << c.frame;
    EXPECT_EQ(document.images.size(), c.images);
    std::vector<std::string> warnings;
    for (const auto& warning : document.processing_warnings) {
      EXPECT_EQ(warning.source, "odt");
      warnings.push_back(warning.message);
    }
    EXPECT_EQ(warnings, c.warnings) << c.frame;
  }
  // A resolved picture is classified as a 1 by 1 image.
  const auto doc = tree("<draw:frame><draw:image xlink:href=\"Pictures/a.png\"/></draw:frame>");
  InternalDocumentBuilder builder("odt");
  read_odf_frame_image(doc, 1, pictures, formulas, builder);
  ASSERT_EQ(builder.document().images.size(), 1u);
  EXPECT_EQ(builder.document().images[0].image_kind, ImageKind::Icon);
  EXPECT_FLOAT_EQ(*builder.document().images[0].kind_confidence, 0.85F);
  EXPECT_EQ(builder.document().images[0].data, (std::vector<std::uint8_t>{1, 2, 3}));
}

TEST(MorvaneOdf, ManyImagesAndManyPictures) {
  std::string frame = "<draw:frame><svg:title>Alt</svg:title>";
  for (int i = 0; i < 10'000; ++i) frame += "<draw:image xlink:href=\"Pictures/a.png\"/>";
  frame += "</draw:frame>";
  const auto doc = tree(frame);
  OdfPictures one;
  one["Pictures/a.png"] = OdfPicture{{7}, "png"};
  InternalDocumentBuilder builder("odt");
  read_odf_frame_image(doc, doc.node(doc.root()).first_child, one, {}, builder);
  EXPECT_EQ(builder.document().images.size(), 10'000u);
  EXPECT_EQ(builder.document().elements.back().kind, ElementKind::image(9'999));

  std::vector<std::pair<std::string, std::string>> entries;
  for (int i = 0; i < 20'000; ++i) entries.emplace_back(fmt::format("Pictures/{}.png", i), "p");
  const std::string bytes = testing::build_zip(entries).bytes;
  ZipArchive archive = open_archive(bytes);
  const auto pictures = collect_odf_pictures(archive);
  ASSERT_TRUE(pictures);
  EXPECT_EQ(pictures->size(), 20'000u);
}

TEST(MorvaneOdf, FormulaObjects) {
  const std::string mathml = "<math xmlns=\"http://www.w3.org/1998/Math/MathML\"><msup><mi>x</mi><mn>2</mn></msup></math>";
  const std::string bytes = testing::build_zip({{"content.xml", mathml},
                                                {"Object 1/content.xml", mathml},
                                                {"Object 2/content.xml", "<chart/>"},
                                                {"Object 3/content.xml", "<doc>mathematics</doc>"},
                                                {"Object 4/content.xml", "<math"},
                                                {"a/b/content.xml/content.xml", mathml}})
                                .bytes;
  std::vector<std::string> converted;
  const MathmlConverter converter = [&](std::string_view text, const SecurityLimits&)
      -> std::expected<std::string, SecurityViolation> {
    converted.emplace_back(text);
    if (text.starts_with("<math ")) return std::string("x^{2}");
    return std::string();
  };
  ZipArchive archive = open_archive(bytes);
  const auto formulas = read_odf_math_objects(archive, SecurityLimits{}, converter).value();
  EXPECT_EQ(formulas, (OdfFormulas{{"Object 1", "x^{2}"},
                                   {"Object 1/", "x^{2}"},
                                   {"a/b", "x^{2}"},
                                   {"a/b/", "x^{2}"}}));
  EXPECT_EQ(converted.size(), 4u);  // the main part and the chart are never converted

  const MathmlConverter failing = [](std::string_view, const SecurityLimits& limits)
      -> std::expected<std::string, SecurityViolation> {
    return std::unexpected(SecurityViolation::nesting_too_deep(limits.max_xml_depth + 1, limits.max_xml_depth));
  };
  const auto failed = read_odf_math_objects(archive, SecurityLimits{}, failing);
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().kind(), ExtractionError::Kind::Security);
  // The production conversion gives no LaTeX yet, so no formula is entered.
  EXPECT_TRUE(read_odf_math_objects(archive, SecurityLimits{}).value().empty());
}

TEST(MorvaneOdf, ListEmission) {
  const auto doc = tree(
      "<text:list text:style-name=\"Num\">"
      "<text:list-header><text:p>header</text:p></text:list-header>"
      "<text:list-item><text:p>one</text:p><text:p>two</text:p></text:list-item>"
      "<text:list-item><text:p> </text:p>"
      "<text:list><text:list-item><text:p>inner"
      "<draw:frame><draw:image xlink:href=\"Pictures/a.png\"/></draw:frame></text:p></text:list-item>"
      "</text:list></text:list-item>"
      "<text:list-item><text:p>  <draw:frame><draw:image xlink:href=\"Pictures/missing.png\"/></draw:frame></text:p>"
      "<table:table><table:table-row><table:table-cell><text:p>cell</text:p></table:table-cell>"
      "</table:table-row></table:table>"
      "<draw:frame><draw:image xlink:href=\"Pictures/a.png\"/></draw:frame>"
      "<text:list text:style-name=\"Num\"/></text:list-item>"
      "</text:list>");
  OdfPictures pictures;
  pictures["Pictures/a.png"] = OdfPicture{{1}, "png"};
  InternalDocumentBuilder builder("odt");
  emit_odf_list(doc, doc.node(doc.root()).first_child, builder, {{"Num", true}}, pictures, {});
  EXPECT_EQ(summary(builder.document()),
            (std::vector<ElementSummary>{
                {"list_start", 1, "", 0, ""},
                {"list_item", 1, "one", 1, ""},
                {"list_item", 1, "two", 1, ""},
                {"list_start", 0, "", 1, ""},
                {"list_item", 0, "inner", 2, ""},
                {"image", 0, "", 2, "Pictures/a.png"},
                {"list_end", 0, "", 1, ""},
                {"image", kNoImageIndex, "Pictures/missing.png", 0, "Pictures/missing.png"},
                {"list_start", 1, "", 1, ""},
                {"list_end", 0, "", 1, ""},
                {"list_end", 0, "", 0, ""},
            }));
  EXPECT_EQ(builder.depth(), 0);
  // Without a style map every list is unordered.
  InternalDocumentBuilder plain("odt");
  emit_odf_list(doc, doc.node(doc.root()).first_child, plain, {}, pictures, {});
  EXPECT_EQ(plain.document().elements[0].kind, ElementKind::list_start(false));
}

}  // namespace
}  // namespace morvane
