// Plain-text rendering of internal documents.
#include <gtest/gtest.h>

#include <string>

#include "morvane/rendering/plain.h"
#include "morvane/types/internal_builder.h"

namespace morvane {
namespace {

using Kind = InternalElementKind;

void push(InternalDocumentBuilder& builder, Kind kind, std::string text,
          std::optional<AttributeMap> attributes = std::nullopt) {
  builder.push_element(ElementKind::of(kind), std::move(text), std::nullopt, std::nullopt, {},
                       std::move(attributes), std::nullopt);
}

InternalElement& last(InternalDocumentBuilder& builder) {
  return builder.document().elements.back();
}

TEST(MorvanePlainText, EmptyDocumentGivesEmptyText) {
  EXPECT_EQ(render_plain_text(internal_document_new("txt")), "");
}

TEST(MorvanePlainText, HeadingSpacingDependsOnDepth) {
  InternalDocumentBuilder flat("md");
  flat.push_heading(1, "One", std::nullopt);
  flat.push_heading(1, "Two", std::nullopt);
  EXPECT_EQ(render_plain_text(flat.document()), "One\n\nTwo");

  InternalDocumentBuilder deep("md");
  deep.push_heading(3, "One", std::nullopt);
  deep.push_heading(3, "Two", std::nullopt);
  EXPECT_EQ(render_plain_text(deep.document()), "    One\n    Two");

  InternalDocumentBuilder after_paragraph("md");
  after_paragraph.push_heading(1, "One", std::nullopt);
  push(after_paragraph, Kind::Paragraph, "Body");
  after_paragraph.push_heading(1, "Two", std::nullopt);
  EXPECT_EQ(render_plain_text(after_paragraph.document()), "One\nBody\n\nTwo");
}

TEST(MorvanePlainText, HeadingAttributesInKeyOrder) {
  InternalDocumentBuilder builder("html");
  builder.push_heading(1, "Title", std::nullopt);
  last(builder).attributes =
      AttributeMap{{"lang", "en"}, {"id", "top"}, {"xmlns:x", "urn"}, {"empty", ""}};
  EXPECT_EQ(render_plain_text(builder.document()), "Title (id: top, lang: en)");
  EXPECT_EQ(format_attribute_pairs({{"a", "1"}, {"b", "2"}}),
            (std::vector<std::string>{"a: 1", "b: 2"}));
}

TEST(MorvanePlainText, BlockKinds) {
  InternalDocumentBuilder builder("md");
  push(builder, Kind::Title, "Doc");
  builder.push_list_start(true);
  push(builder, Kind::Paragraph, "nested");
  push(builder, Kind::ListItem, "first", AttributeMap{{"list_marker", "1."}});
  push(builder, Kind::ListItem, "second");
  push(builder, Kind::ListItem, "");
  builder.push_list_end();
  push(builder, Kind::DefinitionTerm, "term");
  push(builder, Kind::DefinitionDescription, "meaning");
  builder.push_code_block("x = 1", std::nullopt);
  builder.push_raw_block("tex", "\\relax\n", std::nullopt);
  builder.push_formula("", std::nullopt);
  builder.push_admonition("tip", std::nullopt, std::nullopt);
  last(builder).text = "";
  builder.push_admonition("warning", "Careful", std::nullopt);
  push(builder, Kind::Admonition, "body", AttributeMap{{"kind", "note"}});
  builder.push_metadata_block({{"Author", "Ann"}, {"Year", "2020"}}, std::nullopt);
  push(builder, Kind::MetadataBlock, "no pairs here");
  push(builder, Kind::Citation, "");
  push(builder, Kind::Slide, "Slide text");
  builder.push_page_break();
  push(builder, Kind::Paragraph, "end");

  EXPECT_EQ(render_plain_text(builder.document()),
            "Doc\n\n"
            "  nested\n\n"
            "1. first\n"
            "second\n"
            "\n"
            "term: meaning\n\n"
            "x = 1\n\n"
            "\\relax\n\n"
            "\n\n"
            "tip\n\n"
            "Careful\n\nCareful\n\n"
            "note\n\nbody\n\n"
            "Author: Ann\nYear: 2020\n\n"
            "no pairs here\n\n"
            "Slide text\n\n"
            "\n"
            "end");
}

TEST(MorvanePlainText, TablesAndImages) {
  InternalDocumentBuilder builder("pdf");
  builder.push_table({{"a", "b"}, {"c"}}, 1);
  builder.push_table({}, 1);  // no rows and empty Markdown: nothing
  push(builder, Kind::Table, "own text");
  last(builder).kind = ElementKind::table(0);
  push(builder, Kind::Table, "out of range");
  last(builder).kind = ElementKind::table(9);

  ExtractedImage image;
  image.description = "a cat";
  ExtractedDocument ocr;
  ocr.content = "MEOW";
  image.ocr_result = ocr;
  builder.push_image(std::nullopt, image, 1);
  builder.push_image(std::nullopt, image, 1);
  last(builder).attributes = AttributeMap{{std::string(kSuppressImageOcrRenderKey), "1"}};
  push(builder, Kind::Image, "");
  last(builder).kind = ElementKind::image(kNoImageIndex);

  EXPECT_EQ(render_plain_text(builder.document()),
            "a b\nc\n\n"
            "own text\n"
            "[Image: a cat]\n\nMEOW\n\n"
            "[Image: a cat]");
}

TEST(MorvanePlainText, AppendixOfFootnotesCommentsAndAnnotations) {
  InternalDocumentBuilder builder("pdf");
  push(builder, Kind::Paragraph, "Body");
  builder.push_footnote_definition("Footnote text.", "1", std::nullopt);
  last(builder).content_layer = ContentLayer::Footnote;
  push(builder, Kind::CommentDefinition, "A comment.");
  last(builder).content_layer = ContentLayer::Footnote;
  push(builder, Kind::Paragraph, "Header line");
  last(builder).content_layer = ContentLayer::Header;
  builder.push_footnote_definition("Body-layer definition.", "2", std::nullopt);

  PdfAnnotation note;
  note.annotation_type = PdfAnnotationType::StrikeOut;
  note.page_number = 2;
  note.author = "Ann";
  note.content = "remove";
  PdfAnnotation marked;
  marked.annotation_type = PdfAnnotationType::Highlight;
  marked.page_number = 3;
  marked.author = "";
  marked.content = "ignored";
  marked.marked_text = "key sentence";
  PdfAnnotation bare;
  bare.annotation_type = PdfAnnotationType::FileAttachment;
  builder.document().annotations = std::vector<PdfAnnotation>{note, marked, bare};

  EXPECT_EQ(render_plain_text(builder.document()),
            "Body\n\n\n"
            "Footnote text.\n\n\n"
            "A comment.\n\n"
            "Annotations:\n"
            "StrikeOut (page 2) by Ann: remove\n"
            "Highlight (page 3): key sentence\n"
            "FileAttachment (page 0)");

  InternalDocument only_annotations = internal_document_new("pdf");
  only_annotations.annotations = std::vector<PdfAnnotation>{bare};
  EXPECT_EQ(render_plain_text(only_annotations), "Annotations:\nFileAttachment (page 0)");
}

}  // namespace
}  // namespace morvane
