// Records that results and internal documents carry from the extractors and later pipeline
// stages to the caller without this part of the library looking inside them: archive children,
// model usage, form fields, revisions, counts, chunks, entities, summaries, translations, page
// classifications and redaction reports. Each starts with the fields known so far and grows with
// the code that reads and writes it.
//
// Plain values with deep copies; any thread may use its own.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "morvane/types/optional_box.h"

namespace morvane {

struct ExtractedDocument;

// One document inside an archive or container, with its own extraction result.
struct ArchiveEntry {
  std::string path;
  std::string mime_type;
  OptionalBox<ExtractedDocument> result;

  friend bool operator==(const ArchiveEntry&, const ArchiveEntry&) = default;
};

struct LlmUsage {
  std::optional<std::uint64_t> output_tokens;
  std::optional<std::uint64_t> total_tokens;
  std::optional<double> estimated_cost;

  friend bool operator==(const LlmUsage&, const LlmUsage&) = default;
};

struct PdfFormField {
  std::string name;
  std::string full_name;
  std::string field_type;

  friend bool operator==(const PdfFormField&, const PdfFormField&) = default;
};

struct DocumentRevision {
  friend bool operator==(const DocumentRevision&, const DocumentRevision&) = default;
};

struct DocumentCounts {
  std::uint64_t pages = 0;
  std::uint64_t tables = 0;
  std::uint64_t images = 0;

  friend bool operator==(const DocumentCounts&, const DocumentCounts&) = default;
};

struct LanguageConfidence {
  friend bool operator==(const LanguageConfidence&, const LanguageConfidence&) = default;
};

struct Chunk {
  friend bool operator==(const Chunk&, const Chunk&) = default;
};

struct DjotContent {
  friend bool operator==(const DjotContent&, const DjotContent&) = default;
};

struct Entity {
  std::optional<float> confidence;

  friend bool operator==(const Entity&, const Entity&) = default;
};

struct DocumentSummary {
  friend bool operator==(const DocumentSummary&, const DocumentSummary&) = default;
};

struct Translation {
  std::string target_lang;
  std::string content;

  friend bool operator==(const Translation&, const Translation&) = default;
};

struct PageClassification {
  friend bool operator==(const PageClassification&, const PageClassification&) = default;
};

struct RedactionFinding {
  std::uint64_t start = 0;
  std::uint64_t end = 0;
  std::string category;
  std::string strategy;
  std::string replacement_token;

  friend bool operator==(const RedactionFinding&, const RedactionFinding&) = default;
};

struct RedactionReport {
  std::vector<RedactionFinding> findings;
  std::uint64_t total_redacted = 0;

  friend bool operator==(const RedactionReport&, const RedactionReport&) = default;
};

}  // namespace morvane
