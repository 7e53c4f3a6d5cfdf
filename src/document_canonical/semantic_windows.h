// Semantic source windows: the bounded, ordered pieces of a document's stored semantic chunks
// that AI work sends to a model. Each window's text wraps its passages in a small markup naming
// the chunk, source units, heading and block types of every passage, and each window carries a
// source locator so that whatever is derived from it can be traced back.
//
// Planning has three stages: chunks are grouped into sections under a token and source-unit
// budget; inside a section each chunk is cut into pieces no larger than the partition budget;
// pieces are gathered into partitions, consecutive ones overlapping by a few hundred tokens.
// Each partition becomes one window. All sizes are estimates from character counts; every sum
// saturates. Equal input gives byte-identical windows.
//
// The planner cannot fail. Its input is the document's chunks as persistence stored them, after
// validation: texts are well-formed UTF-8 and locators valid. Other input neither crashes nor
// hangs it; a locator it then cannot build faithfully shows up in validate_semantic_source_windows.
// Pure; any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "document_canonical/source_locator.h"

namespace tamrel::document_canonical {

// One stored semantic chunk as the planner reads it.
struct SemanticChunkSource {
  std::uint64_t chunk_index = 0;
  std::string text;
  std::string full_text;
  SourceLocator source_locator;
  std::vector<std::string> element_types;
  std::optional<std::string> heading_context;
  std::uint64_t token_estimate = 0;
};

struct SourceWindowBudget {
  std::uint64_t window_target_tokens = 0;  // a section stops growing once it holds this many
  std::uint64_t window_max_tokens = 0;     // a section never exceeds this (unless one chunk does)
  std::uint64_t window_target_units = 0;   // a section stops growing once it covers this many units
  std::uint64_t window_max_units = 0;      // a section never covers more (unless one chunk does)
  std::uint64_t partition_max_tokens = 0;  // the token and cost bound of one piece and one partition
  std::uint64_t partition_max_units = 0;   // the most distinct units one partition may cover
  std::uint64_t overlap_tokens = 0;        // how much of a partition's end the next one repeats

  static constexpr SourceWindowBudget standard() { return {16000, 24000, 24, 32, 6000, 12, 300}; }
  static constexpr SourceWindowBudget large() { return {32000, 48000, 40, 60, 14000, 24, 400}; }
  friend bool operator==(const SourceWindowBudget&, const SourceWindowBudget&) = default;
};

struct SemanticSourceWindow {
  SourceLocator source_locator;
  std::string title;
  std::string text;
  std::uint64_t window_index = 0;
  std::uint64_t section_index = 0;
  std::int64_t first_chunk_index = 0;
  std::int64_t last_chunk_index = 0;
  std::int64_t page_start = 0;  // the locator's first unit number
  std::int64_t page_end = 0;    // and its last
  std::uint64_t token_estimate = 0;
  friend bool operator==(const SemanticSourceWindow&, const SemanticSourceWindow&) = default;
};

// Chunks in chunk_index order. No windows for an empty list or a zero partition limit.
std::vector<SemanticSourceWindow> plan_semantic_source_windows(std::span<const SemanticChunkSource> chunks,
                                                               const SourceWindowBudget& budget);

// The short label of a chunk's heading: the first non-blank line of its heading context, the
// text before the first of " > ", " › ", " :: ", " / ", " | " that has non-blank text before it
// (else the whole line), trimmed and cut to 180 characters. None when nothing is left.
std::optional<std::string> chunk_heading_label(const SemanticChunkSource& chunk);

// "&" → "&amp;", then '"' → "&quot;", "<" → "&lt;", ">" → "&gt;"; the apostrophe stays.
std::string escape_markup_attribute(std::string_view text);

}  // namespace tamrel::document_canonical
