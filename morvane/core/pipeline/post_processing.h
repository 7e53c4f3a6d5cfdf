// The post-processing steps the pipeline applies around derivation: page markers and the OCR-text
// steps on the internal document; base64 image data, the element list, the result counts and the
// rule that drops the kept internal document on the result; the refusals of stages this library
// does not provide; and the pluggable post-processors: the once-only built-in registration, the
// per-stage processor cache and run_stage with its enable filter and failure policy.
//
// The document steps touch only their argument and never fail. The process-wide parts (the
// registration guard, its failure text, the processor cache) are safe to use from any thread;
// their locks are released before any processor runs.
#pragma once

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "morvane/core/config/extraction_config.h"
#include "morvane/core/error/extraction_error.h"
#include "morvane/plugins/post_processor.h"
#include "morvane/types/extracted_document.h"
#include "morvane/types/internal_document.h"

namespace morvane {

// The marker of one page: every "{page_num}" of the format replaced by the number, trimmed.
std::string page_marker_text(std::string_view marker_format, std::uint32_t page);

// Paragraphs that already are markers become raw blocks; when there are none, a marker is put
// before the first page and after every page break that is not last.
void insert_page_markers(InternalDocument& document, std::string_view marker_format);

// "![alt](target)" alone (after trimming): starts "![", has "](" at byte 2 or later with at
// least one byte after it, ends with ")".
bool is_markdown_image_reference(std::string_view text);

// Image references (paragraphs, then table cells) consume the document's images in order. With
// `ocr_text_only`, a reference whose image has OCR text becomes that text; with
// `append_ocr_text` (and not `ocr_text_only`), the OCR text follows the reference.
void replace_image_references_with_ocr_text(InternalDocument& document);
void append_ocr_text_to_image_references(InternalDocument& document);

// True when the lists differ in length or in any image's description; nothing counts as empty.
bool image_descriptions_differ(const std::vector<ExtractedImage>& before,
                               const std::optional<std::vector<ExtractedImage>>& after);

// With `include_data_base64`, every image's data_base64 becomes the standard base64 of its data.
void encode_image_data_base64(ExtractedDocument& result, const ImageExtractionConfig& images);
// With the element-based result format, the result's elements become build_element_list's.
void build_result_elements(ExtractedDocument& result, const ExtractionConfig& config);
void compute_result_counts(ExtractedDocument& result);
// Drops the kept internal document when `content_before` is given and differs from `content`.
void discard_kept_internal_document(ExtractedDocument& result,
                                    const std::optional<std::string>& content_before);

void push_builtin_registration_warning(InternalDocument& document, std::string_view failure_text);

// Each appends its warning when its configuration section is present; all succeed.
Result<void> refuse_chunking(ExtractedDocument& result, const ExtractionConfig& config);
Result<void> refuse_token_reduction(ExtractedDocument& result, const ExtractionConfig& config);
Result<void> refuse_language_detection(ExtractedDocument& result, const ExtractionConfig& config);

// The processors named exactly "captioning", and all the others (as a new shared list).
std::vector<std::shared_ptr<PostProcessor>> captioning_processors(const PostProcessorList& list);
PostProcessorList without_captioning_processors(const PostProcessorList& list);

// Runs the built-in registration once per process. A failure is logged once and kept as the
// registration failure text.
void ensure_builtin_post_processors();
std::optional<std::string> registration_failure_text();

struct StageLists {
  PostProcessorList early;
  PostProcessorList middle;
  PostProcessorList late;
};
// Rebuilds the cache when the registry's change counter moved since the last fill.
Result<void> refresh_processor_cache();
// The three lists; Other("Processor cache not initialized") before the first refresh.
Result<StageLists> processor_cache();

// Runs the lists in order, each in list order: enabled processors (by the `postprocessor`
// section) whose should_process accepts the result. A failure of kind Io, PluginError or
// LockPoisoned ends the stage with that error; any other becomes a warning with the processor's
// name as source and the error's text as message.
Result<void> run_stage(std::initializer_list<PostProcessorList> lists, ExtractedDocument& result,
                       const ExtractionConfig& config);

}  // namespace morvane
