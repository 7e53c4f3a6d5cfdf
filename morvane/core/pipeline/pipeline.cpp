#include "morvane/core/pipeline/pipeline.h"

#include "morvane/core/extractor/interrupt.h"
#include "morvane/core/log/log.h"
#include "morvane/core/pipeline/post_processing.h"
#include "morvane/core/pipeline/validators.h"
#include "morvane/extraction/derive/derive.h"
#include "morvane/extraction/derive/relationships.h"
#include "morvane/rendering/common.h"
#include "morvane/rendering/styled_html.h"

namespace morvane {
namespace {

constexpr std::string_view kLogTarget = "morvane::core::pipeline";

// What the captioning pass hands to the result after derivation.
struct PendingCaptionResults {
  std::optional<std::string> content;
  std::optional<std::vector<Entity>> entities;
};

void set_render_switches(InternalDocument& document, const ExtractionConfig& config) {
  document.ocr_text_only = config.images && config.images->ocr_text_only;
  document.append_ocr_text = config.images && config.images->append_ocr_text;
  document.keep_structural_escapes = config.escape_markdown;
  document.table_anchors = config.table_anchors;
}

// Runs the stage-1 processors named "captioning" over a derived copy of the document before the
// real derivation, and carries their effects back into the document.
Result<PendingCaptionResults> run_captioning_pass(InternalDocument& document,
                                                  const StageLists& stages,
                                                  const ExtractionConfig& config) {
  PendingCaptionResults pending;
  auto processors = captioning_processors(stages.middle);
  if (processors.empty()) {
    document.processing_warnings.push_back(ProcessingWarning{
        "captioning", "captioning feature not enabled — rebuild with --features captioning"});
    return pending;
  }
  resolve_relationships(document);
  ExtractedDocument temporary =
      derive_document(document, config.include_document_structure, config.output_format);
  const std::string caption_snapshot = temporary.content;
  const PostProcessorList list =
      std::make_shared<const std::vector<std::shared_ptr<PostProcessor>>>(std::move(processors));
  if (auto ran = run_stage({list}, temporary, config); !ran) {
    return std::unexpected(std::move(ran.error()));
  }

  const bool changed = image_descriptions_differ(document.images, temporary.images);
  document.images = temporary.images ? std::move(*temporary.images) : std::vector<ExtractedImage>{};
  if (changed) document.pre_rendered_content.reset();
  document.metadata = std::exchange(temporary.metadata, metadata_default());
  document.uris = temporary.uris ? std::move(*temporary.uris) : std::vector<ExtractedUri>{};
  document.processing_warnings = std::move(temporary.processing_warnings);
  document.llm_usage = std::move(temporary.llm_usage);
  if (temporary.content != caption_snapshot) pending.content = std::move(temporary.content);
  pending.entities = std::move(temporary.entities);
  return pending;
}

std::optional<std::string> render_styled_html(const InternalDocument& document,
                                              const HtmlOutputConfig& html_output) {
  const StyledHtmlRendererFactory factory = styled_html_factory();
  if (factory == nullptr) return std::nullopt;
  auto renderer = factory(html_output);
  if (!renderer) {
    log::emit(log::Level::Warn, kLogTarget,
              "StyledHtmlRenderer construction failed, falling back to default HTML: " +
                  renderer.error().to_string());
    return std::nullopt;
  }
  auto html = (*renderer)->render(document);
  if (!html) {
    log::emit(log::Level::Warn, kLogTarget,
              "StyledHtmlRenderer render failed, falling back to default HTML: " +
                  html.error().to_string());
    return std::nullopt;
  }
  return std::move(*html);
}

Result<void> run_validators(const ExtractedDocument& result, const ExtractionConfig& config) {
  for (const auto& validator : registered_validators()) {
    if (!validator->should_validate(result, config)) continue;
    if (auto valid = validator->validate(result, config); !valid) return valid;
  }
  return {};
}

}  // namespace

Result<ExtractedDocument> run_post_extraction_pipeline(InternalDocument document,
                                                       const ExtractionConfig& config) {
  set_render_switches(document, config);
  if (config.pages && config.pages->insert_page_markers) {
    insert_page_markers(document, config.pages->marker_format);
  }
  replace_image_references_with_ocr_text(document);
  append_ocr_text_to_image_references(document);

  const bool post_processing = !config.postprocessor || config.postprocessor->enabled;
  std::optional<StageLists> stages;
  PendingCaptionResults pending;
  if (post_processing) {
    ensure_builtin_post_processors();
    if (auto failure = registration_failure_text()) {
      push_builtin_registration_warning(document, *failure);
    }
    if (auto refreshed = refresh_processor_cache(); !refreshed) {
      return std::unexpected(std::move(refreshed.error()));
    }
    auto lists = processor_cache();
    if (!lists) return std::unexpected(std::move(lists.error()));
    stages = std::move(*lists);
    if (config.captioning) {
      auto captioned = run_captioning_pass(document, *stages, config);
      if (!captioned) return std::unexpected(std::move(captioned.error()));
      pending = std::move(*captioned);
    }
  }
  if (auto go_on = check_interrupt(config); !go_on) return std::unexpected(std::move(go_on.error()));

  std::optional<std::string> styled_html;
  if (config.output_format.kind() == OutputFormat::Kind::Html && config.html_output) {
    styled_html = render_styled_html(document, *config.html_output);
  }
  std::optional<InternalDocument> kept;
  if (config.result_format == ResultFormat::ElementBased) kept = document;

  ExtractedDocument result = derive_document(std::move(document),
                                             config.include_document_structure,
                                             config.output_format);
  if (kept) result.internal_document.emplace(std::move(*kept));
  if (pending.content) result.content = std::move(*pending.content);
  if (pending.entities) result.entities = std::move(pending.entities);

  // Only post-processors change the text after derivation; without any, the snapshots (two copies
  // of the whole text) could never differ and are not taken.
  const bool processors_may_run =
      stages && (!stages->early->empty() || !stages->middle->empty() || !stages->late->empty());
  std::optional<std::string> content_snapshot;
  if (result.internal_document && processors_may_run) content_snapshot = result.content;
  if (styled_html) result.formatted_content = std::move(styled_html);
  std::optional<RenderingSnapshot> rewrite_snapshot;
  if (result.formatted_content && processors_may_run) {
    rewrite_snapshot = RenderingSnapshot{result.content, *result.formatted_content};
  }
  if (config.images) encode_image_data_base64(result, *config.images);

  if (stages) {
    if (auto go_on = check_interrupt(config); !go_on) {
      return std::unexpected(std::move(go_on.error()));
    }
    if (auto ran = run_stage({stages->early}, result, config); !ran) {
      return std::unexpected(std::move(ran.error()));
    }
  }
  (void)refuse_language_detection(result, config);
  (void)refuse_chunking(result, config);
  if (stages) {
    if (auto go_on = check_interrupt(config); !go_on) {
      return std::unexpected(std::move(go_on.error()));
    }
    const PostProcessorList middle =
        config.captioning ? without_captioning_processors(stages->middle) : stages->middle;
    if (auto ran = run_stage({middle, stages->late}, result, config); !ran) {
      return std::unexpected(std::move(ran.error()));
    }
  }
  (void)refuse_token_reduction(result, config);
  if (auto valid = run_validators(result, config); !valid) {
    return std::unexpected(std::move(valid.error()));
  }
  if (auto go_on = check_interrupt(config); !go_on) return std::unexpected(std::move(go_on.error()));

  discard_kept_internal_document(result, content_snapshot);
  check_postprocessor_rewrite(result, rewrite_snapshot);
  build_result_elements(result, config);
  if (config.structured_extraction) {
    result.processing_warnings.push_back(ProcessingWarning{
        "structured_extraction", "Structured extraction requires the 'quarnel' feature"});
  }
  result = apply_output_format(std::move(result), config.output_format);
  (void)refuse_chunking(result, config);
  compute_result_counts(result);
  return result;
}

ExtractedDocument apply_output_format(ExtractedDocument result, const OutputFormat& output_format) {
  if (output_format.kind() == OutputFormat::Kind::Custom) {
    result.metadata.output_format =
        result.formatted_content ? std::string(output_format.name()) : std::string("plain");
  } else {
    result.metadata.output_format = std::string(output_format.name());
  }
  if (result.formatted_content) {
    result.content = std::move(*result.formatted_content);
    result.formatted_content.reset();
  }
  return result;
}

}  // namespace morvane
