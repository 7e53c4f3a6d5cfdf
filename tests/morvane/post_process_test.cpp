// The post-processing steps: page markers, OCR text for image references, counts, base64 data,
// refusals, and the running of post-processors with their filter and failure policy.
#include <gtest/gtest.h>

#include "fake_plugins.h"
#include "morvane/core/pipeline/post_processing.h"
#include "morvane/types/internal_builder.h"

namespace morvane {
namespace {

using Kind = InternalElementKind;
using testing::FakePostProcessor;

InternalElement element(Kind kind, std::string text, std::optional<std::uint32_t> page) {
  InternalElement e;
  e.kind = ElementKind::of(kind);
  e.text = std::move(text);
  e.page = page;
  e.id = internal_element_id(internal_element_kind_name(kind), e.text, page, 7);
  return e;
}

std::vector<std::pair<Kind, std::string>> kinds_and_texts(const InternalDocument& document) {
  std::vector<std::pair<Kind, std::string>> out;
  for (const auto& e : document.elements) out.emplace_back(e.kind.code, e.text);
  return out;
}

ExtractedImage image_with_ocr(std::string text) {
  ExtractedImage image;
  if (!text.empty()) {
    ExtractedDocument ocr;
    ocr.content = std::move(text);
    image.ocr_result = std::move(ocr);
  }
  return image;
}

constexpr std::string_view kDefaultFormat = "\n\n<!-- PAGE {page_num} -->\n\n";

TEST(MorvanePostProcess, PageMarkersAreFoundOrInserted) {
  InternalDocument existing;
  existing.elements = {element(Kind::Paragraph, "  <!-- PAGE 1 -->\n", 1),
                       element(Kind::Paragraph, "body", 1),
                       element(Kind::Paragraph, "\t<!-- PAGE 2 -->", 2)};
  const std::string kept_id = existing.elements[0].id;
  insert_page_markers(existing, kDefaultFormat);
  EXPECT_EQ(kinds_and_texts(existing),
            (std::vector<std::pair<Kind, std::string>>{{Kind::RawBlock, "<!-- PAGE 1 -->"},
                                                       {Kind::Paragraph, "body"},
                                                       {Kind::RawBlock, "<!-- PAGE 2 -->"}}));
  EXPECT_EQ(existing.elements[0].id, kept_id);

  InternalDocument paged;
  paged.elements = {element(Kind::Paragraph, "first", 4), element(Kind::PageBreak, "", std::nullopt),
                    element(Kind::Paragraph, "second", std::nullopt),
                    element(Kind::PageBreak, "", std::nullopt)};
  insert_page_markers(paged, kDefaultFormat);
  EXPECT_EQ(kinds_and_texts(paged),
            (std::vector<std::pair<Kind, std::string>>{{Kind::RawBlock, "<!-- PAGE 4 -->"},
                                                       {Kind::Paragraph, "first"},
                                                       {Kind::PageBreak, ""},
                                                       {Kind::RawBlock, "<!-- PAGE 5 -->"},
                                                       {Kind::Paragraph, "second"},
                                                       {Kind::PageBreak, ""}}));
  const InternalElement& marker = paged.elements[0];
  EXPECT_EQ(marker.id, internal_element_id("raw_block", "<!-- PAGE 4 -->", std::nullopt, 0));
  EXPECT_FALSE(marker.page);
  EXPECT_FALSE(marker.attributes);

  InternalDocument unnumbered;
  unnumbered.elements = {element(Kind::Paragraph, "only", std::nullopt)};
  insert_page_markers(unnumbered, kDefaultFormat);
  EXPECT_EQ(unnumbered.elements[0].text, "<!-- PAGE 1 -->");

  InternalDocument empty;
  insert_page_markers(empty, kDefaultFormat);
  EXPECT_TRUE(empty.elements.empty());

  for (const auto& [text, counts_as_marker] :
       std::vector<std::pair<std::string, bool>>{{"Seite 12 von", true}, {"Seite zz von", false}}) {
    InternalDocument custom;
    custom.elements = {element(Kind::Paragraph, text, 1)};
    insert_page_markers(custom, " Seite {page_num} von ");
    EXPECT_EQ(custom.elements.size(), counts_as_marker ? 1U : 2U) << text;
    EXPECT_EQ(custom.elements.back().kind.code, counts_as_marker ? Kind::RawBlock : Kind::Paragraph);
  }
  EXPECT_EQ(page_marker_text(kDefaultFormat, 3), "<!-- PAGE 3 -->");
}

TEST(MorvanePostProcess, MarkdownImageReferences) {
  const std::vector<std::pair<std::string, bool>> cases = {
      {"![alt](a.png)", true},   {"  ![](a.png) ", true}, {"![alt]()", true},
      {"![alt](a.png", false},   {"see ![alt](a.png)", false}, {"![]", false},
      {"!(x)", false},           {"![x](", false},        {"[alt](a.png)", false},
  };
  for (const auto& [text, expected] : cases) {
    EXPECT_EQ(is_markdown_image_reference(text), expected) << text;
  }
}

TEST(MorvanePostProcess, EachImageReferenceConsumesOneImage) {
  const auto make = [] {
    InternalDocument document;
    document.elements = {element(Kind::Paragraph, "![one](1.png)", 1),
                         element(Kind::Paragraph, "plain", 1),
                         element(Kind::Paragraph, "![two](2.png)", 2),
                         element(Kind::Paragraph, "![three](3.png)", 2)};
    document.tables.push_back(Table{{{" ![cell](c.png) ", "x"}}, "", 1, {}, {}, {}});
    // Paragraph references take images 0 to 2 in order; the cell, walked after every paragraph,
    // takes image 3.
    document.images = {image_with_ocr(""), image_with_ocr("SECOND"), image_with_ocr("THIRD"),
                       image_with_ocr("FOURTH")};
    return document;
  };

  InternalDocument replaced = make();
  replaced.ocr_text_only = true;
  replaced.append_ocr_text = true;  // replacing wins
  replace_image_references_with_ocr_text(replaced);
  append_ocr_text_to_image_references(replaced);
  EXPECT_EQ(kinds_and_texts(replaced),
            (std::vector<std::pair<Kind, std::string>>{{Kind::Paragraph, "![one](1.png)"},
                                                       {Kind::Paragraph, "plain"},
                                                       {Kind::Paragraph, "SECOND"},
                                                       {Kind::Paragraph, "THIRD"}}));
  EXPECT_EQ(replaced.tables[0].cells[0][0], "FOURTH");

  InternalDocument appended = make();
  appended.append_ocr_text = true;
  replace_image_references_with_ocr_text(appended);
  append_ocr_text_to_image_references(appended);
  EXPECT_EQ(kinds_and_texts(appended),
            (std::vector<std::pair<Kind, std::string>>{{Kind::Paragraph, "![one](1.png)"},
                                                       {Kind::Paragraph, "plain"},
                                                       {Kind::Paragraph, "![two](2.png)"},
                                                       {Kind::Paragraph, "SECOND"},
                                                       {Kind::Paragraph, "![three](3.png)"},
                                                       {Kind::Paragraph, "THIRD"}}));
  EXPECT_EQ(appended.elements[3].id, internal_element_id("paragraph", "SECOND", std::nullopt, 0));
  EXPECT_EQ(appended.tables[0].cells[0][0], "![cell](c.png)\n\nFOURTH");

  InternalDocument untouched = make();
  replace_image_references_with_ocr_text(untouched);
  append_ocr_text_to_image_references(untouched);
  EXPECT_EQ(untouched.elements.size(), 4U) << "both switches off";
  EXPECT_EQ(untouched.elements[2].text, "![two](2.png)");

  InternalDocument beyond = make();
  beyond.images.resize(2);
  beyond.ocr_text_only = true;
  replace_image_references_with_ocr_text(beyond);
  EXPECT_EQ(beyond.elements[3].text, "![three](3.png)") << "no image left for it";
  EXPECT_EQ(beyond.tables[0].cells[0][0], " ![cell](c.png) ");
}

TEST(MorvanePostProcess, CountsBase64AndDescriptionChanges) {
  ExtractedDocument result;
  result.metadata.pages = PageStructure{};
  result.pages = std::vector<PageContent>(3);
  result.tables.resize(2);
  result.images = std::vector<ExtractedImage>(1);
  (*result.images)[0].data = {'h', 'i', '!'};
  compute_result_counts(result);
  EXPECT_EQ(result.counts, (DocumentCounts{3, 2, 1})) << "a zero total falls back to the page list";
  result.metadata.pages->total_count = 9;
  compute_result_counts(result);
  EXPECT_EQ(result.counts.pages, 9U);

  ImageExtractionConfig images;
  encode_image_data_base64(result, images);
  EXPECT_FALSE((*result.images)[0].data_base64);
  images.include_data_base64 = true;
  encode_image_data_base64(result, images);
  EXPECT_EQ((*result.images)[0].data_base64, "aGkh");

  std::vector<ExtractedImage> before(2);
  before[1].description = "cat";
  auto same = before;
  auto other = before;
  other[1].description = "dog";
  auto missing = before;
  missing[1].description.reset();
  EXPECT_FALSE(image_descriptions_differ(before, same));
  EXPECT_TRUE(image_descriptions_differ(before, other));
  EXPECT_TRUE(image_descriptions_differ(before, missing));
  EXPECT_TRUE(image_descriptions_differ(before, std::nullopt));
  EXPECT_FALSE(image_descriptions_differ({}, std::nullopt));
}

TEST(MorvanePostProcess, RefusalsDependOnlyOnThePresenceOfTheirSection) {
  ExtractionConfig config;
  ExtractedDocument result;
  ASSERT_TRUE(refuse_chunking(result, config));
  ASSERT_TRUE(refuse_token_reduction(result, config));
  ASSERT_TRUE(refuse_language_detection(result, config));
  EXPECT_TRUE(result.processing_warnings.empty());

  config.chunking = ChunkingConfig{};
  config.token_reduction = TokenReductionConfig{};
  config.language_detection = LanguageDetectionConfig{};  // `enabled` is false: still refused
  ASSERT_TRUE(refuse_chunking(result, config));
  ASSERT_TRUE(refuse_token_reduction(result, config));
  ASSERT_TRUE(refuse_language_detection(result, config));
  EXPECT_EQ(result.processing_warnings,
            (std::vector<ProcessingWarning>{
                {"chunking", "Chunking feature not enabled"},
                {"token_reduction", "Token reduction requires the quality feature"},
                {"language_detection", "Language detection feature not enabled"}}));

  InternalDocument document;
  push_builtin_registration_warning(document, "Plugin error in 'x': y");
  EXPECT_EQ(document.processing_warnings,
            (std::vector<ProcessingWarning>{
                {"builtin_registration",
                 "built-in post-processor registration was incomplete (Plugin error in 'x': y); a "
                 "configured processor may silently produce no output for its stage"}}));
}

PostProcessorList list_of(std::vector<std::shared_ptr<PostProcessor>> processors) {
  return std::make_shared<const std::vector<std::shared_ptr<PostProcessor>>>(std::move(processors));
}

TEST(MorvanePostProcess, TheEnableFilterDecidesByName) {
  struct Case {
    std::optional<std::vector<std::string>> enabled;
    std::optional<std::vector<std::string>> disabled;
    bool section;
    std::vector<int> calls;  // of alpha, beta
  };
  const std::vector<Case> cases = {
      {std::nullopt, std::nullopt, false, {1, 1}},
      {std::nullopt, std::nullopt, true, {1, 1}},
      {std::vector<std::string>{}, std::nullopt, true, {0, 0}},
      {std::vector<std::string>{"beta"}, std::vector<std::string>{"beta"}, true, {0, 1}},
      {std::nullopt, std::vector<std::string>{"alpha"}, true, {0, 1}},
      {std::vector<std::string>{"Alpha"}, std::nullopt, true, {0, 0}},
  };
  for (const auto& c : cases) {
    auto alpha = std::make_shared<FakePostProcessor>("alpha", ProcessingStage::Early);
    auto beta = std::make_shared<FakePostProcessor>("beta", ProcessingStage::Early);
    ExtractionConfig config;
    if (c.section) config.postprocessor = PostProcessorConfig{true, c.enabled, c.disabled};
    ExtractedDocument result;
    ASSERT_TRUE(run_stage({list_of({alpha, beta})}, result, config));
    EXPECT_EQ((std::vector<int>{alpha->calls, beta->calls}), c.calls);
  }
  auto unwilling = std::make_shared<FakePostProcessor>("unwilling", ProcessingStage::Early);
  unwilling->wants = false;
  ExtractedDocument result;
  ASSERT_TRUE(run_stage({list_of({unwilling})}, result, ExtractionConfig{}));
  EXPECT_EQ(unwilling->calls, 0);
}

TEST(MorvanePostProcess, OnlyIoPluginAndLockFailuresEndAStage) {
  struct Case {
    ExtractionError error;
    bool ends;
  };
  const std::vector<Case> cases = {
      {ExtractionError::io(IoError::from_errno(EIO)), true},
      {ExtractionError::plugin("down", "failing"), true},
      {ExtractionError::lock_poisoned("poisoned"), true},
      {ExtractionError::validation("bad value"), false},
      {ExtractionError::parsing("odd"), false},
      {ExtractionError::timeout(5, 1), false},
  };
  for (const auto& c : cases) {
    auto failing = std::make_shared<FakePostProcessor>(
        "failing", ProcessingStage::Early,
        [&c](ExtractedDocument& result, const ExtractionConfig&) -> Result<void> {
          result.content = "changed before failing";
          return std::unexpected(c.error);
        });
    auto after = std::make_shared<FakePostProcessor>("after", ProcessingStage::Late);
    ExtractedDocument result;
    const auto ran = run_stage({list_of({failing}), list_of({after})}, result, ExtractionConfig{});
    EXPECT_EQ(result.content, "changed before failing");
    if (c.ends) {
      ASSERT_FALSE(ran) << c.error.to_string();
      EXPECT_EQ(ran.error().to_string(), c.error.to_string());
      EXPECT_EQ(after->calls, 0);
      continue;
    }
    ASSERT_TRUE(ran) << c.error.to_string();
    EXPECT_EQ(after->calls, 1);
    EXPECT_EQ(result.processing_warnings,
              (std::vector<ProcessingWarning>{{"failing", c.error.to_string()}}));
  }
}

TEST(MorvanePostProcess, CaptioningProcessorsAreSplitByExactName) {
  auto captioning = std::make_shared<FakePostProcessor>("captioning", ProcessingStage::Middle);
  auto other = std::make_shared<FakePostProcessor>("captioning-extra", ProcessingStage::Middle);
  const auto list = list_of({other, captioning});
  EXPECT_EQ(captioning_processors(list),
            (std::vector<std::shared_ptr<PostProcessor>>{captioning}));
  EXPECT_EQ(*without_captioning_processors(list),
            (std::vector<std::shared_ptr<PostProcessor>>{other}));
}

TEST(MorvanePostProcess, TheProcessorCacheFollowsRegistrations) {
  ensure_builtin_post_processors();
  EXPECT_FALSE(registration_failure_text()) << "no built-in processor exists to fail";
  ASSERT_TRUE(refresh_processor_cache());
  const auto before = processor_cache();
  ASSERT_TRUE(before);
  const std::size_t late_before = before->late->size();
  {
    testing::PostProcessorRegistrations registrations;
    registrations.add(std::make_shared<FakePostProcessor>("cached-late", ProcessingStage::Late));
    ASSERT_TRUE(refresh_processor_cache());
    const auto during = processor_cache();
    ASSERT_TRUE(during);
    EXPECT_EQ(during->late->size(), late_before + 1);
    EXPECT_EQ(during->late->back()->name(), "cached-late");
    EXPECT_EQ(before->late->size(), late_before) << "lists handed out earlier stay as they were";
  }
  ASSERT_TRUE(refresh_processor_cache());
  EXPECT_EQ(processor_cache()->late->size(), late_before);
}

}  // namespace
}  // namespace morvane
