// The post-extraction pipeline: the captioning pass, stage order, refusals, the rewrite check,
// elements from the kept document, styled HTML fallback, validation and the output format.
#include <gtest/gtest.h>

#include "fake_plugins.h"
#include "morvane/core/pipeline/pipeline.h"
#include "morvane/core/pipeline/validators.h"
#include "morvane/rendering/styled_html.h"
#include "test_support.h"

namespace morvane {
namespace {

using testing::FakePostProcessor;

constexpr std::string_view kCaptioningWarning =
    "captioning feature not enabled — rebuild with --features captioning";

std::vector<std::string> sources_of(const ExtractedDocument& result) {
  std::vector<std::string> sources;
  for (const auto& warning : result.processing_warnings) sources.push_back(warning.source);
  return sources;
}

// A document with a title, a paragraph and one image, as an extractor would give it.
InternalDocument sample_document() {
  InternalDocumentBuilder builder("text");
  builder.push_element(ElementKind::of(InternalElementKind::Title), "Report", std::nullopt,
                       std::nullopt, {}, std::nullopt, std::nullopt);
  builder.push_element(ElementKind::of(InternalElementKind::Paragraph), "Body text.", std::nullopt,
                       std::nullopt, {}, std::nullopt, std::nullopt);
  builder.push_image(std::nullopt, ExtractedImage{}, std::nullopt);
  builder.push_processing_warning(ProcessingWarning{"extractor", "own note"});
  return build_internal_document(std::move(builder));
}

// The same document carrying a ready Markdown rendering.
InternalDocument with_rendering(std::string rendering) {
  InternalDocument document = sample_document();
  document.pre_rendered_content = std::move(rendering);
  document.metadata.output_format = "markdown";
  return document;
}

class MorvanePipeline : public testing::WithRecordedEvents {
 protected:
  testing::PostProcessorRegistrations processors_;
};

TEST_F(MorvanePipeline, CaptioningWithoutAProcessorWarnsOnceAfterTheExtractorsWarnings) {
  ExtractionConfig config;
  config.captioning = CaptioningConfig{};
  const auto result = run_post_extraction_pipeline(sample_document(), config);
  ASSERT_TRUE(result);
  EXPECT_EQ(result->processing_warnings,
            (std::vector<ProcessingWarning>{{"extractor", "own note"},
                                            {"captioning", std::string(kCaptioningWarning)}}));
}

TEST_F(MorvanePipeline, PostProcessingOffSkipsCaptioningButRefusalsStay) {
  auto early = std::make_shared<FakePostProcessor>("early-step", ProcessingStage::Early);
  processors_.add(early);
  ExtractionConfig config;
  config.postprocessor = PostProcessorConfig{false, std::nullopt, std::nullopt};
  config.captioning = CaptioningConfig{};
  config.chunking = ChunkingConfig{};
  const auto result = run_post_extraction_pipeline(sample_document(), config);
  ASSERT_TRUE(result);
  EXPECT_EQ(sources_of(*result), (std::vector<std::string>{"extractor", "chunking", "chunking"}));
  EXPECT_EQ(early->calls, 0);
}

TEST_F(MorvanePipeline, CaptioningProcessorsRunOnceBeforeDerivation) {
  struct Case {
    bool sets_description;
    bool rewrites_content;
    OutputFormat format;
    std::optional<std::string> content;  // nothing: anything but the ready rendering
  };
  const std::vector<Case> cases = {
      // A changed description drops the ready rendering; derivation renders anew (no Markdown
      // renderer is installed here, so the plain text remains).
      {true, false, OutputFormat::markdown(), std::nullopt},
      {false, false, OutputFormat::markdown(), "READY"},
      {false, true, OutputFormat::plain(), "captioned text"},
      {false, false, OutputFormat::plain(), "Report\n\nBody text."},
  };
  for (const auto& c : cases) {
    testing::PostProcessorRegistrations registrations;
    auto captioning = std::make_shared<FakePostProcessor>(
        "captioning", ProcessingStage::Middle,
        [&c](ExtractedDocument& result, const ExtractionConfig&) -> Result<void> {
          if (c.sets_description) (*result.images)[0].description = "a chart";
          if (c.rewrites_content) result.content = "captioned text";
          return {};
        });
    registrations.add(captioning);
    ExtractionConfig config;
    config.captioning = CaptioningConfig{};
    config.output_format = c.format;
    const auto result = run_post_extraction_pipeline(with_rendering("READY"), config);
    ASSERT_TRUE(result);
    if (c.content) {
      EXPECT_EQ(result->content, *c.content);
    } else {
      EXPECT_NE(result->content, "READY");
    }
    EXPECT_EQ(captioning->calls, 1) << "the captioning processor does not run again in stage 1";
    EXPECT_EQ((*result->images)[0].description,
              c.sets_description ? std::optional<std::string>("a chart") : std::nullopt);
  }
}

TEST_F(MorvanePipeline, WithoutACaptioningSectionACaptioningProcessorIsAnOrdinaryStageOneStep) {
  auto captioning = std::make_shared<FakePostProcessor>(
      "captioning", ProcessingStage::Middle,
      [](ExtractedDocument& result, const ExtractionConfig&) -> Result<void> {
        result.content += "!";
        return {};
      });
  processors_.add(captioning);
  const auto result = run_post_extraction_pipeline(sample_document(), ExtractionConfig{});
  ASSERT_TRUE(result);
  EXPECT_EQ(result->content, "Report\n\nBody text.!");
  EXPECT_EQ(captioning->calls, 1);
  EXPECT_EQ(sources_of(*result), (std::vector<std::string>{"extractor"}));
}

TEST_F(MorvanePipeline, WarningsFollowTheOrderOfTheSteps) {
  processors_.add(std::make_shared<FakePostProcessor>(
      "middle-note", ProcessingStage::Middle,
      [](ExtractedDocument& result, const ExtractionConfig&) -> Result<void> {
        result.processing_warnings.push_back(ProcessingWarning{"middle-note", "seen"});
        return {};
      }));
  ExtractionConfig config;
  config.chunking = ChunkingConfig{};
  config.structured_extraction = StructuredExtractionConfig{};
  config.token_reduction = TokenReductionConfig{};
  config.language_detection = LanguageDetectionConfig{};
  const auto result = run_post_extraction_pipeline(sample_document(), config);
  ASSERT_TRUE(result);
  EXPECT_EQ(sources_of(*result),
            (std::vector<std::string>{"extractor", "language_detection", "chunking", "middle-note",
                                      "token_reduction", "structured_extraction", "chunking"}));
  EXPECT_EQ(result->processing_warnings[5].message,
            "Structured extraction requires the 'quarnel' feature");
}

TEST_F(MorvanePipeline, ARewriteByAProcessorDiscardsTheRenderedFormat) {
  ExtractionConfig config;
  config.output_format = OutputFormat::markdown();
  const auto untouched = run_post_extraction_pipeline(with_rendering("# Report"), config);
  ASSERT_TRUE(untouched);
  EXPECT_EQ(untouched->content, "# Report");
  EXPECT_EQ(untouched->metadata.output_format, "markdown");

  processors_.add(std::make_shared<FakePostProcessor>(
      "rewriter", ProcessingStage::Early,
      [](ExtractedDocument& result, const ExtractionConfig&) -> Result<void> {
        result.content = "rewritten";
        return {};
      }));
  const auto rewritten = run_post_extraction_pipeline(with_rendering("# Report"), config);
  ASSERT_TRUE(rewritten);
  EXPECT_EQ(rewritten->content, "rewritten");
  EXPECT_FALSE(rewritten->formatted_content);
  EXPECT_EQ(rewritten->metadata.output_format, "markdown");
  EXPECT_EQ(sources_of(*rewritten), (std::vector<std::string>{"extractor", "output_format"}));
}

TEST_F(MorvanePipeline, ElementsComeFromTheKeptDocumentUntilTheTextIsRewritten) {
  ExtractionConfig config;
  config.result_format = ResultFormat::ElementBased;
  config.escape_markdown = false;
  const auto kept = run_post_extraction_pipeline(sample_document(), config);
  ASSERT_TRUE(kept && kept->elements && kept->internal_document);
  ASSERT_FALSE(kept->elements->empty());
  EXPECT_EQ(kept->elements->front().element_type, ElementType::Title);
  EXPECT_FALSE(kept->internal_document->keep_structural_escapes);

  processors_.add(std::make_shared<FakePostProcessor>(
      "rewriter", ProcessingStage::Late,
      [](ExtractedDocument& result, const ExtractionConfig&) -> Result<void> {
        result.content = "Rewritten\n\nas two blocks";
        return {};
      }));
  const auto rebuilt = run_post_extraction_pipeline(sample_document(), config);
  ASSERT_TRUE(rebuilt && rebuilt->elements);
  EXPECT_FALSE(rebuilt->internal_document);
  ASSERT_GE(rebuilt->elements->size(), 2U);
  EXPECT_EQ(rebuilt->elements->front().text, "Rewritten");

  const auto unified = run_post_extraction_pipeline(sample_document(), ExtractionConfig{});
  ASSERT_TRUE(unified);
  EXPECT_FALSE(unified->elements);
  EXPECT_FALSE(unified->internal_document);
}

// A styled renderer that fails where it is told to, or renders a fixed text.
enum class StyledOutcome { ConstructionFails, RenderFails, Renders };
StyledOutcome g_styled_outcome = StyledOutcome::Renders;

class FixedStyledRenderer final : public StyledHtmlRenderer {
 public:
  Result<std::string> render(const InternalDocument&) const override {
    if (g_styled_outcome == StyledOutcome::RenderFails) {
      return std::unexpected(ExtractionError::other("theme missing"));
    }
    return std::string("<article>styled</article>");
  }
};

Result<std::unique_ptr<StyledHtmlRenderer>> fixed_styled_factory(HtmlOutputConfig html_output) {
  if (g_styled_outcome == StyledOutcome::ConstructionFails) {
    return std::unexpected(ExtractionError::validation(
        "html_output.class_prefix must contain only alphanumerics, hyphens, and underscores, got: " +
        html_output.class_prefix));
  }
  return std::make_unique<FixedStyledRenderer>();
}

TEST_F(MorvanePipeline, StyledHtmlFailuresOnlyFallBackToTheDefaultHtml) {
  ExtractionConfig config;
  config.output_format = OutputFormat::from_name("html");
  config.html_output = HtmlOutputConfig{};
  config.html_output->class_prefix = "my prefix";
  const auto without_factory = run_post_extraction_pipeline(sample_document(), config);
  ASSERT_TRUE(without_factory);

  install_styled_html_factory(fixed_styled_factory);
  struct Case {
    StyledOutcome outcome;
    std::string log_prefix;
  };
  const std::vector<Case> cases = {
      {StyledOutcome::ConstructionFails,
       "StyledHtmlRenderer construction failed, falling back to default HTML: Validation error: "
       "html_output.class_prefix must contain only alphanumerics, hyphens, and underscores, got: "
       "my prefix"},
      {StyledOutcome::RenderFails,
       "StyledHtmlRenderer render failed, falling back to default HTML: theme missing"},
  };
  for (const auto& c : cases) {
    g_styled_outcome = c.outcome;
    const auto result = run_post_extraction_pipeline(sample_document(), config);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->content, without_factory->content);
    EXPECT_EQ(result->processing_warnings, without_factory->processing_warnings);
    const auto events = sink_->with_message(c.log_prefix);
    ASSERT_EQ(events.size(), 1U) << c.log_prefix;
    EXPECT_EQ(events[0].level, log::Level::Warn);
    EXPECT_EQ(events[0].target, "morvane::core::pipeline");
  }
  g_styled_outcome = StyledOutcome::Renders;
  const auto styled = run_post_extraction_pipeline(sample_document(), config);
  install_styled_html_factory(nullptr);
  ASSERT_TRUE(styled);
  EXPECT_EQ(styled->content, "<article>styled</article>");
  EXPECT_EQ(styled->metadata.output_format, "html");
}

class RefusingValidator final : public Validator {
 public:
  explicit RefusingValidator(bool applies) : applies_(applies) {}
  std::string_view name() const override { return "refusing-validator"; }
  std::string version() const override { return "1"; }
  Result<void> initialize() override { return {}; }
  Result<void> shutdown() override { return {}; }
  std::string_view description() const override { return ""; }
  std::string_view author() const override { return ""; }
  bool should_validate(const ExtractedDocument&, const ExtractionConfig&) const override {
    return applies_;
  }
  Result<void> validate(const ExtractedDocument&, const ExtractionConfig&) const override {
    return std::unexpected(ExtractionError::parsing("content failed validation"));
  }

 private:
  bool applies_;
};

TEST_F(MorvanePipeline, AValidatorFailureEndsTheRunWhateverItsKind) {
  EXPECT_TRUE(registered_validators().empty()) << "nothing registers a validator";
  register_validator(std::make_shared<RefusingValidator>(false));
  EXPECT_TRUE(run_post_extraction_pipeline(sample_document(), ExtractionConfig{}));
  register_validator(std::make_shared<RefusingValidator>(true));
  const auto refused = run_post_extraction_pipeline(sample_document(), ExtractionConfig{});
  remove_validator("refusing-validator");
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().to_string(), "Parsing error: content failed validation");
  EXPECT_TRUE(registered_validators().empty());
}

TEST_F(MorvanePipeline, AnEarlyStageFailureStopsTheLaterStages) {
  auto late = std::make_shared<FakePostProcessor>("late-step", ProcessingStage::Late);
  processors_.add(late);
  processors_.add(std::make_shared<FakePostProcessor>(
      "early-failure", ProcessingStage::Early,
      [](ExtractedDocument&, const ExtractionConfig&) -> Result<void> {
        return std::unexpected(ExtractionError::plugin("crashed", "early-failure"));
      }));
  const auto failed = run_post_extraction_pipeline(sample_document(), ExtractionConfig{});
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().kind(), ExtractionError::Kind::PluginError);
  EXPECT_EQ(late->calls, 0);
}

TEST_F(MorvanePipeline, TheOutputFormatMovesTheFormattedTextIntoContent) {
  struct Case {
    OutputFormat format;
    std::optional<std::string> formatted;
    std::string content;
    std::string recorded_format;
  };
  const std::vector<Case> cases = {
      {OutputFormat::plain(), std::nullopt, "plain text", "plain"},
      {OutputFormat::markdown(), "# md", "# md", "markdown"},
      {OutputFormat::from_name("structured"), std::nullopt, "plain text", "structured"},
      {OutputFormat::from_name("mine"), "custom", "custom", "mine"},
      {OutputFormat::from_name("mine"), std::nullopt, "plain text", "plain"},
  };
  for (const auto& c : cases) {
    ExtractedDocument result;
    result.content = "plain text";
    result.formatted_content = c.formatted;
    const ExtractedDocument applied = apply_output_format(std::move(result), c.format);
    EXPECT_EQ(applied.content, c.content);
    EXPECT_FALSE(applied.formatted_content);
    EXPECT_EQ(applied.metadata.output_format, c.recorded_format);
  }
}

}  // namespace
}  // namespace morvane
