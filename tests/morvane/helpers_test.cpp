// The renderers' shared helpers and the extractors' small text utilities.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "morvane/rendering/common.h"
#include "morvane/text/line_endings.h"
#include "morvane/text/markdown_table.h"
#include "morvane/text/math_delimiters.h"
#include "morvane/text/split_and_join.h"
#include "morvane/types/internal_builder.h"

namespace morvane {
namespace {

using Kind = InternalElementKind;

TextAnnotation bold(std::uint32_t start, std::uint32_t end) { return {start, end, annotation::Bold{}}; }
TextAnnotation italic(std::uint32_t start, std::uint32_t end) {
  return {start, end, annotation::Italic{}};
}

TEST(MorvaneHelpers, EscapeHtml) {
  EXPECT_EQ(escape_html("plain text \xC3\xA9\x01"), "plain text \xC3\xA9\x01");
  EXPECT_EQ(escape_html("<a href=\"x/y\">Tom's & co</a>"),
            "&lt;a href=&quot;x&#x2f;y&quot;&gt;Tom&#x27;s &amp; co&lt;&#x2f;a&gt;");
}

TEST(MorvaneHelpers, AnnotatedHtml) {
  struct Case {
    std::string text;
    std::vector<TextAnnotation> annotations;
    std::string html;
  };
  const std::vector<Case> cases = {
      {"a<b", {}, "a&lt;b"},
      // Overlapping: only the first gets markup.
      {"abcdefgh", {bold(0, 4), italic(2, 6)}, "<strong>abcd</strong>efgh"},
      // Same start: the shorter sorts first and wins.
      {"abcdef", {italic(0, 5), bold(0, 2)}, "<strong>ab</strong>cdef"},
      {"x<y", {{0, 3, annotation::Strikethrough{}}}, "<del>x&lt;y</del>"},
      {"code", {{0, 4, annotation::Code{}}}, "code"},
      {"see site", {{4, 8, annotation::Link{"https://a.b/c?d=1&e", "ignored"}}},
       "see <a class=\"qz-link\" href=\"https:&#x2f;&#x2f;a.b&#x2f;c?d=1&amp;e\">site</a>"},
      // "é" is bytes 1..3: a start inside it moves forward, an end inside it moves back.
      {"a\xC3\xA9z", {bold(2, 4)}, "a\xC3\xA9<strong>z</strong>"},
      {"a\xC3\xA9z", {bold(0, 2)}, "<strong>a</strong>\xC3\xA9z"},
      {"a\xC3\xA9z", {bold(2, 2)}, "a\xC3\xA9z"},
      // Past the end: clamped, or empty and skipped.
      {"abc", {bold(1, 99)}, "a<strong>bc</strong>"},
      {"abc", {bold(50, 99)}, "abc"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(render_annotated_html(c.text, c.annotations, "qz-"), c.html) << c.text;
  }
}

TEST(MorvaneHelpers, AnnotatedDjot) {
  struct Case {
    std::string text;
    std::vector<TextAnnotation> annotations;
    std::string djot;
  };
  const std::vector<Case> cases = {
      {"a  b\n\nc\x01\td", {}, "a b c\td"},
      {"bold it", {bold(0, 4), italic(5, 7)}, "*bold* _it_"},
      {"under", {{0, 5, annotation::Underline{}}}, "[under]{.underline}"},
      {"gone", {{0, 4, annotation::Strikethrough{}}}, "{-gone-}"},
      {"x  y", {{0, 4, annotation::Code{}}}, "`x  y`"},
      {"H2O", {{1, 2, annotation::Subscript{}}}, "H~2~O"},
      {"x2", {{1, 2, annotation::Superscript{}}}, "x^2^"},
      {"link", {{0, 4, annotation::Link{"u", std::nullopt}}}, "[link](u)"},
      {"link", {{0, 4, annotation::Link{"u", "T"}}}, "[link](u \"T\")"},
      {"mark", {{0, 4, annotation::Highlight{}}}, "{=mark=}"},
      {"red", {{0, 3, annotation::Color{"#f00"}}}, "red"},
  };
  for (const auto& c : cases) EXPECT_EQ(render_annotated_djot(c.text, c.annotations), c.djot) << c.text;
}

TEST(MorvaneHelpers, MetadataEntries) {
  const auto entries =
      parse_metadata_entries("Title: Chapter: One\r\nno colon here\n   : value\n");
  EXPECT_EQ(entries, (std::vector<MetadataEntry>{{"Title", "Chapter: One"}}));
  EXPECT_EQ(parse_metadata_entries("a:1\na: 2"),
            (std::vector<MetadataEntry>{{"a", "1"}, {"a", "2"}}));
  EXPECT_TRUE(parse_metadata_entries("").empty());
}

InternalDocument footnote_document() {
  InternalDocumentBuilder builder("md");
  builder.push_footnote_ref("1", "b", std::nullopt);     // 0
  builder.push_footnote_ref("2", "a", std::nullopt);     // 1
  builder.push_footnote_ref("3", "b", std::nullopt);     // 2
  builder.push_footnote_ref("4", "none", std::nullopt);  // 3: no definition
  builder.push_footnote_definition("text a", "a", std::nullopt);
  builder.push_footnote_definition("text b", "b", std::nullopt);
  builder.push_footnote_definition("text c", "c", std::nullopt);   // never referenced
  builder.push_footnote_definition("text c2", "c", std::nullopt);  // second definition of c
  return build_internal_document(std::move(builder));
}

TEST(MorvaneHelpers, FootnoteNumberingFollowsFirstReference) {
  const FootnoteNumbering numbering = number_footnotes(footnote_document());
  using Entry = std::pair<std::string, std::uint32_t>;
  EXPECT_EQ(numbering.definitions, (std::vector<Entry>{{"text b", 1},
                                                       {"text a", 2},
                                                       {"", 3},
                                                       {"text c", 4}}));
  EXPECT_EQ(numbering.ref_numbers,
            (std::unordered_map<std::uint32_t, std::uint32_t>{{0, 1}, {1, 2}, {2, 1}, {3, 3}}));
}

TEST(MorvaneHelpers, FootnoteNumberingResolvedTargetsAndBareReferences) {
  InternalDocument document = internal_document_new("md");
  InternalDocumentBuilder builder("md");
  builder.push_element(ElementKind::of(Kind::FootnoteRef), "z", std::nullopt, std::nullopt, {},
                       std::nullopt, std::nullopt);  // no label: its text is the label
  builder.push_element(ElementKind::of(Kind::FootnoteRef), "", std::nullopt, std::nullopt, {},
                       std::nullopt, std::nullopt);  // neither: no number
  builder.push_footnote_definition("def", "q", std::nullopt);
  builder.push_element(ElementKind::of(Kind::FootnoteRef), "r", std::nullopt, std::nullopt, {},
                       std::nullopt, "ignored");
  // Resolved relationship from element 3 to the definition: its label "q" is used.
  builder.push_relationship(3, std::uint32_t{2}, RelationshipKind::FootnoteReference);
  // Targets outside the list are ignored.
  builder.push_relationship(1, std::uint32_t{99}, RelationshipKind::FootnoteReference);
  document = build_internal_document(std::move(builder));
  const FootnoteNumbering numbering = number_footnotes(document);
  using Entry = std::pair<std::string, std::uint32_t>;
  EXPECT_EQ(numbering.definitions, (std::vector<Entry>{{"", 1}, {"def", 2}}));
  EXPECT_EQ(numbering.ref_numbers,
            (std::unordered_map<std::uint32_t, std::uint32_t>{{0, 1}, {3, 2}}));
}

TEST(MorvaneHelpers, AttributeLookups) {
  InternalElement element = standalone_internal_element(ElementKind::of(Kind::Admonition), "", 0);
  EXPECT_EQ(admonition_kind(element), "note");
  EXPECT_FALSE(element_title(element));
  EXPECT_TRUE(image_ocr_render_allowed(element));
  EXPECT_FALSE(public_attributes(element));

  element.attributes = AttributeMap{{"kind", ""}, {"list_marker", "3."}, {"language", "c"}};
  EXPECT_EQ(admonition_kind(element), "");
  EXPECT_EQ(element_list_marker(element), "3.");
  EXPECT_EQ(element_language(element), "c");

  element.attributes = AttributeMap{{std::string(kSuppressImageOcrRenderKey), ""}};
  EXPECT_FALSE(image_ocr_render_allowed(element));
  EXPECT_FALSE(public_attributes(element)) << "the marker alone leaves no map";
  element.attributes->emplace("src", "a.png");
  EXPECT_EQ(public_attributes(element), (AttributeMap{{"src", "a.png"}}));
  element.attributes = AttributeMap{};
  EXPECT_EQ(public_attributes(element), AttributeMap{});
}

struct StackEntry {
  ContainerKind kind;
  int tag;
};

TEST(MorvaneHelpers, CloseOpenContainer) {
  std::vector<StackEntry> stack = {{ContainerKind::List, 1}, {ContainerKind::Quote, 2},
                                   {ContainerKind::List, 3}};
  EXPECT_TRUE(close_open_container(Kind::QuoteEnd, stack));
  ASSERT_EQ(stack.size(), 2U);
  EXPECT_EQ(stack[0].tag, 1);
  EXPECT_EQ(stack[1].tag, 3);
  EXPECT_TRUE(close_open_container(Kind::ListEnd, stack));
  ASSERT_EQ(stack.size(), 1U);
  EXPECT_EQ(stack[0].tag, 1) << "the most recently opened list closes first";
  EXPECT_FALSE(close_open_container(Kind::Paragraph, stack));
  std::vector<StackEntry> empty;
  EXPECT_TRUE(close_open_container(Kind::QuoteEnd, empty));
  EXPECT_TRUE(empty.empty());
}

TEST(MorvaneHelpers, QuotingFinishingAndPlainRows) {
  std::string out = "x";
  write_quoted_lines(out, "a\nb\n", 0);
  EXPECT_EQ(out, "xa\nb\n");
  out.clear();
  write_quoted_lines(out, "a\r\nb", 2);
  EXPECT_EQ(out, "> > a\n> > b\n");
  out.clear();
  write_quoted_lines(out, "", 1);
  EXPECT_EQ(out, "");

  EXPECT_EQ(finish_with_newline(" \n \n"), "");
  EXPECT_EQ(finish_with_newline("x\n\n\n"), "x\n");
  EXPECT_EQ(finish_with_newline("x\xE3\x80\x80"), "x\n");  // U+3000 is white space

  EXPECT_EQ(write_plain_table_rows({{"a", " b "}, {}, {"c"}}), "a  b \n\nc\n");
  EXPECT_EQ(write_plain_table_rows({}), "");
}

TEST(MorvaneHelpers, PostprocessorRewriteCheck) {
  const std::string warning_start = "Post-processing rewrote the document text";
  struct Case {
    std::string content;
    std::optional<std::string> formatted;
    std::optional<RenderingSnapshot> snapshot;
    bool keeps_formatted;
  };
  const std::vector<Case> cases = {
      {"new", "# old", std::nullopt, true},
      {"old", "# old", RenderingSnapshot{"old", "# old"}, true},
      {"new", "# new", RenderingSnapshot{"old", "# old"}, true},
      {"new", "# old", RenderingSnapshot{"old", "# old"}, false},
  };
  for (const auto& c : cases) {
    ExtractedDocument result;
    result.content = c.content;
    result.formatted_content = c.formatted;
    check_postprocessor_rewrite(result, c.snapshot);
    check_postprocessor_rewrite(result, c.snapshot);
    EXPECT_EQ(result.formatted_content.has_value(), c.keeps_formatted);
    if (c.keeps_formatted) {
      EXPECT_TRUE(result.processing_warnings.empty());
    } else {
      ASSERT_EQ(result.processing_warnings.size(), 1U);
      EXPECT_EQ(result.processing_warnings[0].source, "output_format");
      EXPECT_TRUE(result.processing_warnings[0].message.starts_with(warning_start));
      EXPECT_TRUE(result.processing_warnings[0].message.ends_with("post-processors' changes"));
    }
  }
}

TEST(MorvaneHelpers, ProcessingWarningsOnce) {
  std::vector<ProcessingWarning> warnings;
  for (const auto& w : std::vector<ProcessingWarning>{{"s", "A"},
                                                      {"s", "B"},
                                                      {"s", "A"},
                                                      {"t", "A"},
                                                      {"s", "a"},
                                                      {"s", "A "},
                                                      {"s", ""},
                                                      {"s", ""}}) {
    push_processing_warning_once(warnings, w);
  }
  EXPECT_EQ(warnings, (std::vector<ProcessingWarning>{
                          {"s", "A"}, {"s", "B"}, {"t", "A"}, {"s", "a"}, {"s", "A "}, {"s", ""}}));
}

TEST(MorvaneHelpers, LineEndings) {
  const std::string unchanged = "no carriage return\n";
  const NormalizedText borrowed = normalize_line_endings(unchanged);
  EXPECT_TRUE(borrowed.is_borrowed());
  EXPECT_EQ(borrowed.text().data(), unchanged.data());
  EXPECT_EQ(normalize_line_endings("a\r\nb\rc\r").text(), "a\nb\nc\n");
  EXPECT_EQ(normalize_line_endings("a\r\r\nb").text(), "a\n\nb");
  EXPECT_EQ(normalize_line_endings("").text(), "");
}

TEST(MorvaneHelpers, MathDelimiters) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"  $x^2$ ", "x^2"},  {"$$ a+b $$", "a+b"},     {"\\[x\\]", "x"},
      {"$a$ and $b$", "$a$ and $b$"}, {"$a\\$b$", "a\\$b"}, {"$$", "$$"},
      {"$x$", "x"},         {"$$$", "$$$"},           {"\\[\\]", "\\[\\]"},
      {"$$x$$ and $$y$$", "$$x$$ and $$y$$"},         {"\\[a\\[b\\]", "\\[a\\[b\\]"},
      {"\\[ a \\\\[b \\]", "a \\\\[b"},                {"  plain ", "plain"},
  };
  for (const auto& [text, stripped] : cases) EXPECT_EQ(strip_math_delimiters(text), stripped) << text;
  EXPECT_TRUE(contains_unescaped("$a", "$"));
  EXPECT_FALSE(contains_unescaped("a\\$b", "$"));
  EXPECT_TRUE(contains_unescaped("a\\$b$", "$"));
}

TEST(MorvaneHelpers, MarkdownTableAndPieces) {
  std::string out = "before\n";
  write_markdown_table(out, {{"a", "b"}, {"1"}});
  EXPECT_EQ(out, "before\n| a | b |\n| --- | --- |\n| 1 |  |\n");
  out.clear();
  write_markdown_table(out, {{}, {}});
  EXPECT_EQ(out, "");
  write_markdown_table(out, {{"only"}});
  EXPECT_EQ(out, "| only |\n| --- |\n");
  out.clear();
  write_markdown_table_row(out, {"x\ny", "p\r\nq", "r\rs", "a|b"}, 5);
  EXPECT_EQ(out, "| x<br>y | p<br>q | r<br>s | a\\|b |  |\n");

  EXPECT_EQ(split_trimmed(" a ,  , b ", U','), (std::vector<std::string>{"a", "b"}));
  EXPECT_TRUE(split_trimmed("", U',').empty());
  EXPECT_TRUE(split_trimmed(" \t ", U'|').empty());
  EXPECT_EQ(split_trimmed("x\xE2\x80\xA2y", U'\u2022'), (std::vector<std::string>{"x", "y"}));

  using tamrel::json::Value;
  EXPECT_EQ(concat_string_values({Value("x\n"), Value(1), Value(nullptr), Value("y")}), "x\ny");
  EXPECT_EQ(concat_string_values({}), "");
}

}  // namespace
}  // namespace morvane
