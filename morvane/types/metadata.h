// Metadata is the document metadata of a result: the common descriptive fields, the per-format
// record (`format`, which for now holds the text variant; the other formats' variants join with
// their extractors) and an open map of extra JSON values. metadata_default gives the empty value.
//
// Plain values; any thread may use its own.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "base/json/json.h"
#include "morvane/types/office_property_records.h"
#include "morvane/types/page.h"

namespace morvane {

// Statistics of a plain-text source.
struct TextMetadata {
  std::uint32_t line_count = 0;
  std::uint32_t word_count = 0;
  std::uint32_t character_count = 0;
  std::optional<std::vector<std::string>> headers;
  std::optional<std::vector<std::string>> links;
  std::optional<std::vector<std::string>> code_blocks;

  friend bool operator==(const TextMetadata&, const TextMetadata&) = default;
};

// The property records of a Word document, each absent when its part was missing or unreadable.
struct DocxMetadata {
  std::optional<CoreProperties> core_properties;
  std::optional<DocxAppProperties> app_properties;
  std::optional<CustomProperties> custom_properties;

  friend bool operator==(const DocxMetadata&, const DocxMetadata&) = default;
};

// The per-format metadata record, tagged by "format_type".
using FormatMetadata = std::variant<TextMetadata, DocxMetadata>;

struct ImagePreprocessingMetadata {
  friend bool operator==(const ImagePreprocessingMetadata&,
                         const ImagePreprocessingMetadata&) = default;
};

struct ErrorMetadata {
  std::string error_type;
  std::string message;

  friend bool operator==(const ErrorMetadata&, const ErrorMetadata&) = default;
};

using JsonMap = std::map<std::string, tamrel::json::Value, std::less<>>;

struct Metadata {
  std::optional<std::string> title;
  std::optional<std::string> subject;
  std::optional<std::vector<std::string>> authors;
  std::optional<std::vector<std::string>> keywords;
  std::optional<std::string> language;
  std::optional<std::string> created_at;
  std::optional<std::string> modified_at;
  std::optional<std::string> created_by;
  std::optional<std::string> modified_by;
  std::optional<PageStructure> pages;
  std::optional<FormatMetadata> format;
  std::optional<ImagePreprocessingMetadata> image_preprocessing;
  std::optional<tamrel::json::Value> json_schema;
  std::optional<ErrorMetadata> error;
  std::optional<std::uint64_t> extraction_duration_ms;
  std::optional<std::string> category;
  std::optional<std::vector<std::string>> tags;
  std::optional<std::string> document_version;
  std::optional<std::string> abstract_text;
  // The format of an extractor's pre-rendered content ("markdown", "html", ...).
  std::optional<std::string> output_format;
  bool ocr_used = false;
  // Inserting a key that is present replaces its value; nothing may depend on the order.
  JsonMap additional;

  friend bool operator==(const Metadata&, const Metadata&) = default;
};

// Every optional field absent, `ocr_used` false, `additional` empty.
inline Metadata metadata_default() { return Metadata{}; }

}  // namespace morvane
