// The post-extraction pipeline: the last step of every successful extraction. It prepares the
// extractor's InternalDocument (render switches, page markers, OCR text for image references),
// runs the captioning pass, derives the ExtractedDocument, runs the post-processors stage by
// stage, reports the optional features this library does not provide, validates, builds the
// element list, applies the requested output format and counts pages, tables and images.
//
// Runs on the calling extraction's thread, any number of runs at once; it shares only the
// process-wide registries, each read under its own lock released before any plug-in runs. The
// request's deadline and cancellation are checked between steps.
#pragma once

#include "morvane/core/config/extraction_config.h"
#include "morvane/core/config/output_format.h"
#include "morvane/core/error/extraction_error.h"
#include "morvane/types/extracted_document.h"
#include "morvane/types/internal_document.h"

namespace morvane {

Result<ExtractedDocument> run_post_extraction_pipeline(InternalDocument document,
                                                       const ExtractionConfig& config);

// Sets the metadata's output_format (a custom name only when formatted text exists, else
// "plain") and moves `formatted_content`, when present, into `content`.
ExtractedDocument apply_output_format(ExtractedDocument result, const OutputFormat& output_format);

}  // namespace morvane
