// ExtractionResult is what one engine call yields: the extracted documents, the error records of
// failed inputs, the summary counts and three crawl fields (always empty here: the engine follows
// no URL). ExtractionErrorItem's `code` and `error_type` follow the error's kind.
//
// Plain values; the caller owns a result.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "morvane/core/error/extraction_error.h"
#include "morvane/types/extracted_document.h"

namespace morvane {

struct ExtractionSummary {
  std::uint64_t inputs = 0;
  std::uint64_t results = 0;
  std::uint64_t errors = 0;
  std::uint64_t remote_urls = 0;
  std::uint64_t pages_crawled = 0;
  std::uint64_t documents_downloaded = 0;

  friend bool operator==(const ExtractionSummary&, const ExtractionSummary&) = default;
};

struct ExtractionErrorItem {
  std::uint64_t index = 0;
  std::uint32_t code = 0;
  std::string error_type;
  std::string source;
  std::string message;

  friend bool operator==(const ExtractionErrorItem&, const ExtractionErrorItem&) = default;
};

struct ExtractionResult {
  std::vector<ExtractedDocument> results;
  std::vector<ExtractionErrorItem> errors;
  ExtractionSummary summary;
  std::vector<std::string> crawl_final_urls;
  std::uint64_t crawl_redirect_count = 0;
  std::vector<std::string> crawl_unique_normalized_urls;
};

// 1001 Io, 1002 Validation, 1003 UnsupportedFormat, 1004 Timeout, 1005 Cancelled, 1006 Security,
// 1099 every other kind.
std::uint32_t error_item_code(ExtractionError::Kind kind);

// The record of a failed input: its index, the kind's code and type, its source label and the
// error's display text.
ExtractionErrorItem make_error_item(std::uint64_t index, std::string source,
                                    const ExtractionError& error);

// One document: one input, one result, nothing else.
ExtractionResult single_document_result(ExtractedDocument document);

}  // namespace morvane
