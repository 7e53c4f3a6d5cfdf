#include "morvane/core/pipeline/post_processing.h"

#include <algorithm>
#include <mutex>
#include <set>
#include <shared_mutex>

#include "base/base64.h"
#include "base/utf8.h"
#include "morvane/core/config/page.h"
#include "morvane/core/log/log.h"
#include "morvane/extraction/transform/elements.h"
#include "morvane/plugins/registry/post_processor_registry.h"

namespace morvane {
namespace {

constexpr std::string_view kPlaceholder = "{page_num}";
constexpr std::string_view kCaptioningName = "captioning";

InternalElement standalone_element(InternalElementKind kind, std::string text) {
  InternalElement element;
  element.id = internal_element_id(internal_element_kind_name(kind), text, std::nullopt, 0);
  element.kind = ElementKind::of(kind);
  element.text = std::move(text);
  return element;
}

// The OCR text of image `index`, when that image exists and carries non-empty OCR text.
const std::string* image_ocr_text(const InternalDocument& document, std::size_t index) {
  if (index >= document.images.size()) return nullptr;
  const auto& ocr = document.images[index].ocr_result;
  if (!ocr || ocr->content.empty()) return nullptr;
  return &ocr->content;
}

// Walks the image references (paragraphs, then table cells) with the image each one consumes.
template <class OnParagraph, class OnCell>
void walk_image_references(InternalDocument& document, OnParagraph on_paragraph, OnCell on_cell) {
  std::size_t next_image = 0;
  for (std::size_t i = 0; i < document.elements.size(); ++i) {
    const InternalElement& element = document.elements[i];
    if (element.kind.code != InternalElementKind::Paragraph ||
        !is_markdown_image_reference(element.text)) {
      continue;
    }
    on_paragraph(i, next_image++);
  }
  for (auto& table : document.tables) {
    for (auto& row : table.cells) {
      for (auto& cell : row) {
        if (is_markdown_image_reference(cell)) on_cell(cell, next_image++);
      }
    }
  }
}

bool processor_enabled(std::string_view name, const ExtractionConfig& config) {
  if (!config.postprocessor) return true;
  const auto contains = [name](const std::vector<std::string>& names) {
    return std::find(names.begin(), names.end(), name) != names.end();
  };
  if (config.postprocessor->enabled_processors) {
    return contains(*config.postprocessor->enabled_processors);
  }
  if (config.postprocessor->disabled_processors) {
    return !contains(*config.postprocessor->disabled_processors);
  }
  return true;
}

bool ends_the_stage(ExtractionError::Kind kind) {
  return kind == ExtractionError::Kind::Io || kind == ExtractionError::Kind::PluginError ||
         kind == ExtractionError::Kind::LockPoisoned;
}

// The failure text of the built-in registration, set at most once.
struct RegistrationState {
  std::once_flag once;
  std::shared_mutex mutex;
  std::optional<std::string> failure_text;
};

RegistrationState& registration_state() {
  static auto* state = new RegistrationState();
  return *state;
}

// The post-processors this library defines itself: none.
std::vector<std::shared_ptr<PostProcessor>> builtin_post_processors() { return {}; }

Result<void> register_builtin_post_processors() {
  PostProcessorRegistry& registry = global_post_processor_registry();
  const auto names = registry.names();
  const std::set<std::string, std::less<>> registered(names.begin(), names.end());
  for (auto& processor : builtin_post_processors()) {
    if (registered.contains(processor->name())) continue;
    if (auto added = registry.register_processor(std::move(processor)); !added) return added;
  }
  return {};
}

// The one-shot step the guard runs.
void run_builtin_post_processor_registration() {
  auto registered = register_builtin_post_processors();
  if (registered) return;
  const std::string text = registered.error().to_string();
  log::emit(log::Level::Error, "morvane::core::pipeline::initialization",
            "Built-in post-processor registration was incomplete: " + text);
  RegistrationState& state = registration_state();
  std::unique_lock lock(state.mutex);
  state.failure_text = text;
}

struct ProcessorCache {
  std::shared_mutex mutex;
  std::optional<StageLists> lists;
  std::uint64_t change_counter = 0;
};

ProcessorCache& processor_cache_state() {
  static auto* cache = new ProcessorCache();
  return *cache;
}

PostProcessorList share(std::vector<std::shared_ptr<PostProcessor>> processors) {
  return std::make_shared<const std::vector<std::shared_ptr<PostProcessor>>>(std::move(processors));
}

Result<void> refuse(ExtractedDocument& result, bool configured, std::string_view source,
                    std::string_view message) {
  if (configured) {
    result.processing_warnings.push_back(ProcessingWarning{std::string(source), std::string(message)});
  }
  return {};
}

}  // namespace

std::string page_marker_text(std::string_view marker_format, std::uint32_t page) {
  const std::string number = std::to_string(page);
  std::string text;
  std::size_t start = 0;
  while (true) {
    const auto at = marker_format.find(kPlaceholder, start);
    if (at == std::string_view::npos) break;
    text.append(marker_format.substr(start, at - start));
    text.append(number);
    start = at + kPlaceholder.size();
  }
  text.append(marker_format.substr(start));
  return std::string(tamrel::utf8::trim_white_space(text));
}

void insert_page_markers(InternalDocument& document, std::string_view marker_format) {
  if (document.elements.empty()) return;
  const PageMarkerPattern pattern = page_marker_pattern(marker_format);
  bool found_marker = false;
  for (auto& element : document.elements) {
    if (element.kind.code != InternalElementKind::Paragraph) continue;
    const std::string_view trimmed = tamrel::utf8::trim_white_space(element.text);
    if (!pattern.matches(trimmed)) continue;
    element.text = std::string(trimmed);
    element.kind = ElementKind::of(InternalElementKind::RawBlock);
    found_marker = true;
  }
  if (found_marker) return;

  const auto marker = [&](std::uint32_t page) {
    return standalone_element(InternalElementKind::RawBlock, page_marker_text(marker_format, page));
  };
  std::uint32_t page = 1;
  for (const auto& element : document.elements) {
    if (element.page) {
      page = *element.page;
      break;
    }
  }
  std::vector<InternalElement> old = std::move(document.elements);
  document.elements.clear();
  document.elements.reserve(old.size() + 1);
  document.elements.push_back(marker(page));
  for (std::size_t i = 0; i < old.size(); ++i) {
    const bool page_break = old[i].kind.code == InternalElementKind::PageBreak;
    document.elements.push_back(std::move(old[i]));
    if (page_break && i + 1 < old.size()) {
      page = old[i + 1].page ? *old[i + 1].page : page + 1;
      document.elements.push_back(marker(page));
    }
  }
}

bool is_markdown_image_reference(std::string_view text) {
  const std::string_view trimmed = tamrel::utf8::trim_white_space(text);
  if (trimmed.size() < 2 || !trimmed.starts_with("![") || !trimmed.ends_with(')')) return false;
  const auto separator = trimmed.find("](");
  return separator != std::string_view::npos && separator >= 2 &&
         separator + 2 < trimmed.size();
}

void replace_image_references_with_ocr_text(InternalDocument& document) {
  if (!document.ocr_text_only) return;
  walk_image_references(
      document,
      [&document](std::size_t element, std::size_t image) {
        if (const std::string* text = image_ocr_text(document, image)) {
          document.elements[element].text = *text;
        }
      },
      [&document](std::string& cell, std::size_t image) {
        if (const std::string* text = image_ocr_text(document, image)) cell = *text;
      });
}

void append_ocr_text_to_image_references(InternalDocument& document) {
  if (!document.append_ocr_text || document.ocr_text_only) return;
  // Element positions followed by the OCR text of their image, in element order.
  std::vector<std::pair<std::size_t, const std::string*>> insertions;
  walk_image_references(
      document,
      [&](std::size_t element, std::size_t image) {
        if (const std::string* text = image_ocr_text(document, image)) {
          insertions.emplace_back(element, text);
        }
      },
      [&document](std::string& cell, std::size_t image) {
        if (const std::string* text = image_ocr_text(document, image)) {
          cell = std::string(tamrel::utf8::trim_white_space(cell)) + "\n\n" + *text;
        }
      });
  if (insertions.empty()) return;
  std::vector<InternalElement> old = std::move(document.elements);
  document.elements.clear();
  document.elements.reserve(old.size() + insertions.size());
  std::size_t next = 0;
  for (std::size_t i = 0; i < old.size(); ++i) {
    document.elements.push_back(std::move(old[i]));
    if (next < insertions.size() && insertions[next].first == i) {
      document.elements.push_back(
          standalone_element(InternalElementKind::Paragraph, *insertions[next].second));
      ++next;
    }
  }
}

bool image_descriptions_differ(const std::vector<ExtractedImage>& before,
                               const std::optional<std::vector<ExtractedImage>>& after) {
  static const std::vector<ExtractedImage> kNone;
  const std::vector<ExtractedImage>& later = after ? *after : kNone;
  if (before.size() != later.size()) return true;
  for (std::size_t i = 0; i < before.size(); ++i) {
    if (before[i].description != later[i].description) return true;
  }
  return false;
}

void encode_image_data_base64(ExtractedDocument& result, const ImageExtractionConfig& images) {
  if (!images.include_data_base64 || !result.images) return;
  for (auto& image : *result.images) image.data_base64 = tamrel::base64::encode(image.data);
}

void build_result_elements(ExtractedDocument& result, const ExtractionConfig& config) {
  if (config.result_format != ResultFormat::ElementBased) return;
  result.elements = build_element_list(result);
}

void compute_result_counts(ExtractedDocument& result) {
  const auto& structure = result.metadata.pages;
  if (structure && structure->total_count != 0) {
    result.counts.pages = structure->total_count;
  } else {
    result.counts.pages = result.pages ? result.pages->size() : 0;
  }
  result.counts.tables = result.tables.size();
  result.counts.images = result.images ? result.images->size() : 0;
}

void discard_kept_internal_document(ExtractedDocument& result,
                                    const std::optional<std::string>& content_before) {
  if (content_before && *content_before != result.content) result.internal_document.reset();
}

void push_builtin_registration_warning(InternalDocument& document, std::string_view failure_text) {
  document.processing_warnings.push_back(ProcessingWarning{
      "builtin_registration",
      "built-in post-processor registration was incomplete (" + std::string(failure_text) +
          "); a configured processor may silently produce no output for its stage"});
}

Result<void> refuse_chunking(ExtractedDocument& result, const ExtractionConfig& config) {
  return refuse(result, config.chunking.has_value(), "chunking", "Chunking feature not enabled");
}

Result<void> refuse_token_reduction(ExtractedDocument& result, const ExtractionConfig& config) {
  return refuse(result, config.token_reduction.has_value(), "token_reduction",
                "Token reduction requires the quality feature");
}

Result<void> refuse_language_detection(ExtractedDocument& result, const ExtractionConfig& config) {
  return refuse(result, config.language_detection.has_value(), "language_detection",
                "Language detection feature not enabled");
}

std::vector<std::shared_ptr<PostProcessor>> captioning_processors(const PostProcessorList& list) {
  std::vector<std::shared_ptr<PostProcessor>> found;
  for (const auto& processor : *list) {
    if (processor->name() == kCaptioningName) found.push_back(processor);
  }
  return found;
}

PostProcessorList without_captioning_processors(const PostProcessorList& list) {
  std::vector<std::shared_ptr<PostProcessor>> rest;
  for (const auto& processor : *list) {
    if (processor->name() != kCaptioningName) rest.push_back(processor);
  }
  return share(std::move(rest));
}

void ensure_builtin_post_processors() {
  std::call_once(registration_state().once, run_builtin_post_processor_registration);
}

std::optional<std::string> registration_failure_text() {
  RegistrationState& state = registration_state();
  std::shared_lock lock(state.mutex);
  return state.failure_text;
}

Result<void> refresh_processor_cache() {
  const PostProcessorRegistry& registry = global_post_processor_registry();
  ProcessorCache& cache = processor_cache_state();
  std::unique_lock lock(cache.mutex);
  // The counter is read before the lists: a registration in between leaves the cache older than
  // its lists, so the next refresh rebuilds them again rather than missing the change.
  const std::uint64_t counter = registry.change_counter();
  if (cache.lists && cache.change_counter == counter) return {};
  cache.lists = StageLists{share(registry.processors_of_stage(ProcessingStage::Early)),
                           share(registry.processors_of_stage(ProcessingStage::Middle)),
                           share(registry.processors_of_stage(ProcessingStage::Late))};
  cache.change_counter = counter;
  return {};
}

Result<StageLists> processor_cache() {
  ProcessorCache& cache = processor_cache_state();
  std::shared_lock lock(cache.mutex);
  if (!cache.lists) {
    return std::unexpected(ExtractionError::other("Processor cache not initialized"));
  }
  return *cache.lists;
}

Result<void> run_stage(std::initializer_list<PostProcessorList> lists, ExtractedDocument& result,
                       const ExtractionConfig& config) {
  for (const PostProcessorList& list : lists) {
    if (!list) continue;
    for (const auto& processor : *list) {
      const std::string_view name = processor->name();
      if (!processor_enabled(name, config)) continue;
      if (!processor->should_process(result, config)) continue;
      auto processed = processor->process(result, config);
      if (processed) continue;
      if (ends_the_stage(processed.error().kind())) return processed;
      result.processing_warnings.push_back(
          ProcessingWarning{std::string(name), processed.error().to_string()});
    }
  }
  return {};
}

}  // namespace morvane
