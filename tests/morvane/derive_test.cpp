// Derivation of a result from an internal document, including its output-format step.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "morvane/extraction/derive/derive.h"
#include "morvane/rendering/renderer.h"
#include "morvane/types/internal_builder.h"
#include "test_support.h"

namespace morvane {
namespace {

using Kind = InternalElementKind;

std::map<std::string, RendererEntry, std::less<>>& test_registry() {
  static std::map<std::string, RendererEntry, std::less<>> entries;
  return entries;
}

// Records events and leaves the renderer seams as it found them (empty).
class MorvaneDerive : public testing::WithRecordedEvents {
 protected:
  void TearDown() override {
    install_renderer_lookup(nullptr);
    install_builtin_renderers({});
    test_registry().clear();
    testing::WithRecordedEvents::TearDown();
  }
};

ExtractedDocument derive(InternalDocument document, std::string_view format = "plain",
                         bool structure = false) {
  return derive_document(std::move(document), structure, OutputFormat::from_name(format));
}

InternalDocument paragraphs(std::vector<std::pair<std::string, std::optional<std::uint32_t>>> texts) {
  InternalDocumentBuilder builder("txt");
  for (auto& [text, page] : texts) {
    builder.push_element(ElementKind::of(Kind::Paragraph), std::move(text), page, std::nullopt, {},
                         std::nullopt, std::nullopt);
  }
  return build_internal_document(std::move(builder));
}

TEST_F(MorvaneDerive, MimeTypeInference) {
  struct Case {
    std::string source_format;
    std::string mime_type;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"yml", "application/octet-stream", "application/yaml"},
      {"YML", "application/octet-stream", "application/octet-stream"},
      {"md", "application/octet-stream", "text/markdown"},
      {"msg", "application/octet-stream", "message/rfc822"},
      {"unknown", "application/octet-stream", "application/octet-stream"},
      {"yml", "text/x-custom", "text/x-custom"},
  };
  for (const auto& c : cases) {
    InternalDocument document = internal_document_new(c.source_format);
    document.mime_type = c.mime_type;
    EXPECT_EQ(derive(std::move(document)).mime_type, c.expected) << c.source_format;
  }
}

TEST_F(MorvaneDerive, ContentAndMovedLists) {
  InternalDocument document = paragraphs({{"Hello", std::nullopt}});
  document.metadata.title = "T";
  document.tables.push_back(Table{{{"a"}}, "| a |\n| --- |\n", 0, {}, {}, {}});
  document.processing_warnings.push_back({"text", "kept"});
  document.annotations = std::vector<PdfAnnotation>{PdfAnnotation{}};
  const ExtractedDocument result = derive(std::move(document));
  EXPECT_EQ(result.content, "Hello\n\nAnnotations:\nText (page 0)");
  EXPECT_EQ(result.metadata.title, "T");
  EXPECT_EQ(result.tables.size(), 1U);
  EXPECT_EQ(result.processing_warnings, (std::vector<ProcessingWarning>{{"text", "kept"}}));
  EXPECT_TRUE(result.annotations.has_value());
  EXPECT_FALSE(result.images) << "no images: absent, not empty";
  EXPECT_FALSE(result.uris);
  EXPECT_FALSE(result.pages) << "no element has a page";
  EXPECT_FALSE(result.formatted_content);
  EXPECT_FALSE(result.document);
  EXPECT_FALSE(result.internal_document);

  InternalDocument empty = internal_document_new("md");
  empty.pre_rendered_content = "# Ready made";
  EXPECT_EQ(derive(std::move(empty)).content, "# Ready made");
}

TEST_F(MorvaneDerive, UriLimitWarningAndDeduplication) {
  InternalDocumentBuilder builder("html");
  for (std::size_t i = 0; i < kMaxUrisPerDocument + 5; ++i) {
    builder.push_uri(ExtractedUri{"u" + std::to_string(i % 3), {}, {}, UriKind::Hyperlink});
  }
  ExtractedDocument result = derive(build_internal_document(std::move(builder)));
  ASSERT_EQ(result.processing_warnings.size(), 1U);
  EXPECT_EQ(result.processing_warnings[0],
            (ProcessingWarning{"uris",
                               "Collected the first 100000 of 100005 URIs; 5 were dropped at the "
                               "per-document limit and are missing from the result"}));
  ASSERT_TRUE(result.uris);
  EXPECT_EQ(result.uris->size(), 3U);

  InternalDocument document = internal_document_new("html");
  document.uris = {ExtractedUri{"a", "first", {}, UriKind::Hyperlink},
                   ExtractedUri{"a", {}, {}, UriKind::Image},
                   ExtractedUri{"a", "second", 2, UriKind::Hyperlink},
                   ExtractedUri{"b", {}, {}, UriKind::Hyperlink}};
  result = derive(std::move(document));
  ASSERT_TRUE(result.uris);
  EXPECT_EQ(*result.uris, (std::vector<ExtractedUri>{{"a", "first", {}, UriKind::Hyperlink},
                                                     {"a", {}, {}, UriKind::Image},
                                                     {"b", {}, {}, UriKind::Hyperlink}}));
}

TEST_F(MorvaneDerive, ExtractionMethod) {
  using tamrel::json::Value;
  const std::vector<std::pair<Value, std::optional<ExtractionMethod>>> cases = {
      {Value("native"), ExtractionMethod::Native}, {Value("ocr"), ExtractionMethod::Ocr},
      {Value("mixed"), ExtractionMethod::Mixed},   {Value("NATIVE"), std::nullopt},
      {Value(1), std::nullopt},
  };
  for (const auto& [value, expected] : cases) {
    InternalDocument document = internal_document_new("pdf");
    document.metadata.additional.insert_or_assign("extraction_method", value);
    EXPECT_EQ(derive(std::move(document)).extraction_method, expected);
  }
  EXPECT_FALSE(derive(internal_document_new("pdf")).extraction_method);
}

TEST_F(MorvaneDerive, FormulaMerge) {
  struct Case {
    std::string name;
    std::vector<Formula> stored;
    std::string element_text;
    std::optional<std::uint32_t> page;
    std::optional<BoundingBox> bbox;
    std::optional<std::string> appended;  // the latex of the formula appended, if any
  };
  const BoundingBox box{0, 0, 1, 1};
  const std::vector<Case> cases = {
      {"same page", {{"x^2", {}, 3}}, "$$x^2$$", 3, {}, std::nullopt},
      {"other page", {{"x^2", {}, 4}}, "$$x^2$$", 3, {}, "x^2"},
      {"no page, no box, stored anywhere", {{"x ^ 2", {}, 9}}, "$$ x^2 $$", {}, {}, std::nullopt},
      {"no page but a box", {{"x^2", {}, {}}}, "$$x^2$$", {}, box, "x^2"},
      {"white space kept", {}, "$ a + b $", 1, {}, "a + b"},
      {"empty after stripping", {}, "$$  $$", 1, {}, std::nullopt},
      {"white space only differs", {{"\\frac{a}{b}", {}, 1}}, "\\[ \\frac{a} {b} \\]", 1, {},
       std::nullopt},
  };
  for (const auto& c : cases) {
    InternalDocumentBuilder builder("md");
    builder.push_formula(c.element_text, c.page, c.bbox);
    InternalDocument document = build_internal_document(std::move(builder));
    document.formulas = c.stored;
    const auto result = derive(std::move(document), "plain", /*structure=*/true);
    ASSERT_EQ(result.formulas.size(), c.stored.size() + (c.appended ? 1 : 0)) << c.name;
    if (c.appended) {
      EXPECT_EQ(result.formulas.back(), (Formula{*c.appended, c.bbox, c.page})) << c.name;
    }
  }

  // Keys are not updated while appending, and table formulas come last, unchanged.
  InternalDocumentBuilder builder("md");
  builder.push_formula("$a$", std::nullopt);
  builder.push_formula("$a$", std::nullopt);
  builder.push_table({{"$$t$$"}}, 5);
  InternalDocument document = build_internal_document(std::move(builder));
  document.formulas = {Formula{"s", {}, {}}};
  const auto result = derive(std::move(document));
  EXPECT_EQ(result.formulas, (std::vector<Formula>{{"s", {}, {}}, {"a", {}, {}}, {"a", {}, {}},
                                                   {"t", {}, 5}}));
}

TEST_F(MorvaneDerive, PagesFromElements) {
  InternalDocumentBuilder builder("pdf");
  builder.push_element(ElementKind::of(Kind::Paragraph), "two-a", 2, std::nullopt, {},
                       std::nullopt, std::nullopt);
  builder.push_table({{"t"}}, 1);
  builder.push_element(ElementKind::table(9), "", 1, std::nullopt, {}, std::nullopt, std::nullopt);
  builder.push_image("pic", ExtractedImage{}, 1);
  builder.push_element(ElementKind::of(Kind::Paragraph), "one", 1, std::nullopt, {}, std::nullopt,
                       std::nullopt);
  builder.push_element(ElementKind::of(Kind::Paragraph), "header", 1, std::nullopt, {},
                       std::nullopt, std::nullopt);
  builder.document().elements.back().content_layer = ContentLayer::Header;
  builder.push_element(ElementKind::list_start(false), "", 2, std::nullopt, {}, std::nullopt,
                       std::nullopt);
  builder.push_element(ElementKind::of(Kind::Paragraph), "two-b", 2, std::nullopt, {},
                       std::nullopt, std::nullopt);
  builder.push_element(ElementKind::of(Kind::Paragraph), "no page", std::nullopt, std::nullopt, {},
                       std::nullopt, std::nullopt);
  const ExtractedDocument result = derive(build_internal_document(std::move(builder)));
  ASSERT_TRUE(result.pages);
  ASSERT_EQ(result.pages->size(), 2U);
  const PageContent& one = (*result.pages)[0];
  EXPECT_EQ(one.page_number, 1U);
  EXPECT_EQ(one.content, "pic\n\none");
  ASSERT_EQ(one.tables.size(), 1U);
  EXPECT_EQ(one.tables[0]->cells, (TableRows{{"t"}}));
  EXPECT_EQ(one.image_indices, (std::vector<std::uint32_t>{0}));
  EXPECT_EQ((*result.pages)[1].content, "two-a\n\ntwo-b");
  EXPECT_TRUE(result.images);

  InternalDocument prepared = paragraphs({{"x", 1}});
  prepared.pages = std::vector<PageContent>{PageContent{7, "prepared", {}, {}, {}, {}, {}, {}, {}, {}}};
  const auto taken = derive(std::move(prepared));
  ASSERT_TRUE(taken.pages);
  EXPECT_EQ(taken.pages->at(0).page_number, 7U);
}

TEST_F(MorvaneDerive, OcrElementsFromElements) {
  InternalDocumentBuilder builder("png");
  builder.push_element(ElementKind::ocr_text(OcrElementLevel::Word), "word", std::nullopt,
                       std::nullopt, {}, std::nullopt, std::nullopt);
  builder.push_element(ElementKind::ocr_text(OcrElementLevel::Block), "block", 4, std::nullopt, {},
                       std::nullopt, std::nullopt);
  builder.document().elements.back().ocr_confidence = OcrConfidence{0.5, 0.9};
  builder.document().elements.back().ocr_geometry = OcrRectangle{1, 2, 3, 4};
  const auto result = derive(build_internal_document(std::move(builder)));
  ASSERT_TRUE(result.ocr_elements);
  ASSERT_EQ(result.ocr_elements->size(), 2U);
  const OcrElement& word = (*result.ocr_elements)[0];
  EXPECT_EQ(word.level, OcrElementLevel::Word);
  EXPECT_EQ(word.page_number, 1U);
  EXPECT_EQ(word.confidence, (OcrConfidence{0.0, 0.0}));
  const OcrElement& block = (*result.ocr_elements)[1];
  EXPECT_EQ(block.level, OcrElementLevel::Block);
  EXPECT_EQ(block.page_number, 4U);
  EXPECT_EQ(block.geometry, OcrBoundingGeometry(OcrRectangle{1, 2, 3, 4}));
  EXPECT_FALSE(derive(paragraphs({{"x", {}}})).ocr_elements);
}

TEST_F(MorvaneDerive, StructureOnRequestAndRelationshipWarningAlways) {
  InternalDocumentBuilder builder("md");
  builder.push_heading(1, "Head", std::nullopt);
  builder.push_footnote_ref("1", "missing", std::nullopt);
  InternalDocument document = build_internal_document(std::move(builder));
  const InternalDocument copy = document;

  const auto without = derive(std::move(document), "plain", false);
  EXPECT_FALSE(without.document);
  ASSERT_EQ(without.processing_warnings.size(), 1U);
  EXPECT_EQ(without.processing_warnings[0].source, "relationships");

  const auto with = derive(copy, "plain", true);
  ASSERT_TRUE(with.document);
  EXPECT_EQ(with.document->source_format, "md");
  EXPECT_EQ(with.document->node_types, (std::vector<std::string>{"group", "heading"}));
}

// Renderers reached through the lookup seam, as the renderer registry would provide them.
class RecordingPlugin : public virtual Plugin {
 public:
  explicit RecordingPlugin(std::string name) : name_(std::move(name)) {}
  std::string_view name() const override { return name_; }
  std::string version() const override { return "1.0.0"; }
  Result<void> initialize() override { return {}; }
  Result<void> shutdown() override { return {}; }
  std::string_view description() const override { return {}; }
  std::string_view author() const override { return {}; }

 private:
  std::string name_;
};

class ResultRenderer final : public Renderer, public RecordingPlugin {
 public:
  ResultRenderer() : RecordingPlugin("summary") {}
  Result<std::string> render(const ExtractedDocument& document) const override {
    seen = document;
    return "summary of " + document.content;
  }
  mutable ExtractedDocument seen;
};

class DirectRenderer final : public Renderer, public InternalDocumentRenderer,
                             public RecordingPlugin {
 public:
  DirectRenderer() : RecordingPlugin("direct") {}
  Result<std::string> render(const ExtractedDocument&) const override { return "wrong form"; }
  Result<std::string> render(const InternalDocument& document) const override {
    return "elements: " + std::to_string(document.elements.size());
  }
};

class FailingRenderer final : public Renderer, public RecordingPlugin {
 public:
  FailingRenderer() : RecordingPlugin("broken") {}
  Result<std::string> render(const ExtractedDocument&) const override {
    return std::unexpected(ExtractionError::parsing("bad template"));
  }
};

bool test_lookup(std::string_view name, const std::function<void(const RendererEntry&)>& use) {
  const auto found = test_registry().find(name);
  if (found == test_registry().end()) return false;
  use(found->second);
  return true;
}


TEST_F(MorvaneDerive, PlainAndStructuredGiveNoFormattedText) {
  for (const auto* format : {"plain", "structured"}) {
    const auto result = derive(paragraphs({{"Body", {}}}), format);
    EXPECT_EQ(result.content, "Body");
    EXPECT_FALSE(result.formatted_content) << format;
    EXPECT_TRUE(result.processing_warnings.empty()) << format;
  }
}

TEST_F(MorvaneDerive, UnregisteredCustomFormatWarnsOnce) {
  const auto result = derive(paragraphs({{"Body", {}}}), "x");
  EXPECT_EQ(result.content, "Body");
  EXPECT_FALSE(result.formatted_content);
  EXPECT_EQ(result.processing_warnings,
            (std::vector<ProcessingWarning>{
                {"output-format",
                 "requested output format 'x' has no registered renderer (Plugin error in 'x': "
                 "Renderer 'x' not registered); returned plain text instead"}}));
  const auto events = sink_->with_message("Custom renderer failed, falling back to plain");
  ASSERT_EQ(events.size(), 1U);
  EXPECT_EQ(events[0].level, log::Level::Warn);
  EXPECT_EQ(events[0].target, "morvane::extraction::derive");
  ASSERT_NE(events[0].field("renderer"), nullptr);
  EXPECT_EQ(events[0].field("renderer")->text, "x");
  EXPECT_EQ(events[0].field("error")->text, "Plugin error in 'x': Renderer 'x' not registered");
}

std::string fake_markdown(const InternalDocument& document) {
  return "MD:" + std::to_string(document.elements.size());
}

TEST_F(MorvaneDerive, BuiltinFormatsPreferMatchingPreRenderedText) {
  // Without an installed renderer a built-in format ends like an unregistered name.
  auto missing = derive(paragraphs({{"Body", {}}}), "markdown");
  EXPECT_FALSE(missing.formatted_content);
  ASSERT_EQ(missing.processing_warnings.size(), 1U);
  EXPECT_EQ(missing.processing_warnings[0].message,
            "requested output format 'markdown' has no registered renderer (Plugin error in "
            "'markdown': Renderer 'markdown' not registered); returned plain text instead");

  BuiltinRenderers renderers;
  renderers.markdown = fake_markdown;
  install_builtin_renderers(renderers);
  InternalDocument ready = paragraphs({{"Body", {}}});
  ready.pre_rendered_content = "# Ready";
  ready.metadata.output_format = "markdown";
  InternalDocument capitalised = ready;
  capitalised.metadata.output_format = "Markdown";
  InternalDocument other_format = ready;

  EXPECT_EQ(derive(std::move(ready), "markdown").formatted_content, "# Ready");
  EXPECT_EQ(derive(std::move(capitalised), "markdown").formatted_content, "MD:1");
  EXPECT_EQ(derive(std::move(other_format), "html").formatted_content, std::nullopt);
}

// Records what the per-page seam received and marks each page it rewrote.
std::vector<std::pair<std::uint32_t, std::vector<std::uint32_t>>> page_calls;

void fake_page_contents(std::vector<PageContent>& pages, const InternalDocument&,
                        const std::map<std::uint32_t, std::vector<std::uint32_t>>& page_index,
                        DocumentRenderFunction render) {
  EXPECT_EQ(render, &fake_markdown);
  for (const auto& [page, elements] : page_index) page_calls.emplace_back(page, elements);
  for (auto& page : pages) page.content = "rendered " + std::to_string(page.page_number);
}

TEST_F(MorvaneDerive, PerPageRenderingForFullRenderersOnly) {
  BuiltinRenderers renderers;
  renderers.markdown = fake_markdown;
  renderers.page_contents = fake_page_contents;
  install_builtin_renderers(renderers);
  const InternalDocument document = paragraphs({{"a", 2}, {"none", {}}, {"b", 1}, {"c", 2}});

  page_calls.clear();
  const auto markdown = derive(document, "markdown");
  ASSERT_TRUE(markdown.pages);
  EXPECT_EQ(markdown.pages->at(0).content, "rendered 1");
  using Call = std::pair<std::uint32_t, std::vector<std::uint32_t>>;
  EXPECT_EQ(page_calls, (std::vector<Call>{{1, {2}}, {2, {0, 3}}}));

  page_calls.clear();
  const auto plain = derive(document, "plain");
  EXPECT_EQ(plain.pages->at(0).content, "b");
  EXPECT_TRUE(page_calls.empty());
  EXPECT_FALSE(derive(paragraphs({{"x", {}}}), "markdown").pages);
  EXPECT_TRUE(page_calls.empty());
}

TEST_F(MorvaneDerive, CustomRenderersThroughTheLookup) {
  auto summary = std::make_shared<ResultRenderer>();
  auto direct = std::make_shared<DirectRenderer>();
  test_registry()["summary"] = RendererEntry{summary, nullptr};
  test_registry()["direct"] = RendererEntry{direct, direct};
  test_registry()["broken"] = RendererEntry{std::make_shared<FailingRenderer>(), nullptr};
  install_renderer_lookup(test_lookup);

  InternalDocumentBuilder builder("md");
  builder.push_heading(1, "Head", 2);
  builder.push_element(ElementKind::of(Kind::Paragraph), "Body", 2, std::nullopt, {},
                       std::nullopt, std::nullopt);
  const InternalDocument document = build_internal_document(std::move(builder));

  const auto through_result = derive(document, "summary");
  EXPECT_EQ(through_result.formatted_content, "summary of Head\nBody");
  EXPECT_TRUE(through_result.processing_warnings.empty());
  // The renderer saw a plain derivation with structure, the internal document and its elements.
  const ExtractedDocument& seen = summary->seen;
  EXPECT_TRUE(seen.document.has_value());
  EXPECT_FALSE(seen.formatted_content);
  ASSERT_TRUE(seen.internal_document);
  EXPECT_EQ(seen.internal_document->elements.size(), 2U);
  ASSERT_TRUE(seen.elements);
  ASSERT_EQ(seen.elements->size(), 2U);
  EXPECT_EQ((*seen.elements)[0].element_type, ElementType::Title);

  EXPECT_EQ(derive(document, "direct").formatted_content, "elements: 2");
  EXPECT_FALSE(derive(document, "Direct").formatted_content) << "names are case-sensitive";

  const auto failed = derive(document, "broken");
  EXPECT_EQ(failed.content, "Head\nBody");
  EXPECT_FALSE(failed.formatted_content);
  EXPECT_EQ(failed.processing_warnings,
            (std::vector<ProcessingWarning>{
                {"output-format",
                 "requested output format 'broken' has no registered renderer (Parsing error: bad "
                 "template); returned plain text instead"}}));
}

}  // namespace
}  // namespace morvane
