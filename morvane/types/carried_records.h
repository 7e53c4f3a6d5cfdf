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

// What a tracked change does.
enum class RevisionKind : std::uint8_t { Insertion, Deletion, FormatChange, Comment };

// Where a tracked change sits: a paragraph, a table cell, a page, a slide or a sheet (with its
// name when known).
struct RevisionAnchor {
  enum class Kind : std::uint8_t { Paragraph, TableCell, Page, Slide, Sheet };
  Kind kind = Kind::Paragraph;
  std::uint64_t index = 0;        // paragraph, page, slide or sheet position
  std::uint64_t row = 0;          // table_cell only
  std::uint64_t col = 0;          // table_cell only
  std::uint64_t table_index = 0;  // table_cell only
  std::optional<std::string> name;  // sheet only

  friend bool operator==(const RevisionAnchor&, const RevisionAnchor&) = default;
};

// One line of a change's text, marked as context, added or removed.
struct DiffLine {
  enum class Kind : std::uint8_t { Context, Added, Removed };
  Kind kind = Kind::Context;
  std::string text;

  friend bool operator==(const DiffLine&, const DiffLine&) = default;
};

struct CellChange {
  std::uint64_t row = 0;
  std::uint64_t col = 0;
  std::string from;
  std::string to;

  friend bool operator==(const CellChange&, const CellChange&) = default;
};

struct PropertyChange {
  std::string name;
  std::optional<std::string> from;
  std::optional<std::string> to;

  friend bool operator==(const PropertyChange&, const PropertyChange&) = default;
};

struct RevisionDelta {
  std::vector<DiffLine> content;
  std::vector<CellChange> table_changes;
  std::vector<PropertyChange> property_changes;

  friend bool operator==(const RevisionDelta&, const RevisionDelta&) = default;
};

// One tracked change of a document.
struct DocumentRevision {
  std::string revision_id;
  std::optional<std::string> author;
  std::optional<std::string> timestamp;
  RevisionKind kind = RevisionKind::Insertion;
  std::optional<RevisionAnchor> anchor;
  RevisionDelta delta;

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
