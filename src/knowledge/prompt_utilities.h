// Small utilities that serve the knowledge base and the AI authors: numeric tokens and the
// check that finds a number of a unit its evidence does not support, picking catalogue
// evidence by identity, rewriting evidence references after their sources were published again,
// the evidence and embedding-policy writers, the fixed rejection for unusable unit content, the
// learner's focus paragraph of the card curation prompt, and the bounded context length of a
// provider's model entry. Pure functions; any thread.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/command_error.h"
#include "base/json/value.h"
#include "database/sqlite/statement.h"
#include "ipc/records/ai_default_inputs.h"
#include "knowledge/knowledge_unit.h"
#include "knowledge/source_record.h"

namespace tamrel::knowledge {

// Runs of decimal digits in order; a '.' or ',' between digits stays inside the token, and a
// thousands comma (followed by exactly three digits) is dropped from it.
std::vector<std::string> extract_numeric_tokens(std::string_view text);

// The first significant token (two digits or more, or holding a '.') of the unit's texts that no
// usable evidence text holds; nothing when no evidence text is usable.
std::optional<std::string> find_unsupported_number(std::span<const std::string> unit_texts,
                                                   std::span<const std::string> evidence_texts);

// The catalogue records whose identity is in `ids`, in catalogue order (no copies).
std::vector<const EvidenceReference*> select_catalogue_evidence(std::span<const EvidenceReference> catalogue,
                                                                const std::set<std::string>& ids);

// Source identity → (previous state, current state).
using ChangedSources = std::map<std::string, std::pair<SourceRecord, SourceRecord>>;

// Gives every reference to a changed source the source's current locator, checked against both
// states; true when a reference changed.
Result<bool> rewrite_evidence_references(json::Value& value, const ChangedSources& changed);

json::Value evidence_reference_to_json_value(const EvidenceReference& reference);
void write_evidence_reference_array(std::span<const EvidenceReference> references, std::string& out);

// Whatever the content check said: "invalid_semantic_content" / "invalid_unit_content".
CommandError invalid_unit_content_rejection(const CommandError& failure);

void write_embedding_input_policy(EmbeddingInputPolicy policy, std::string& out);

// Empty without a focus; otherwise the focus as a JSON string inside the fixed paragraph.
Result<std::string> learner_focus_prompt_block(const std::optional<std::string>& focus);

inline constexpr std::int64_t kModelContextLengthMin = 2'048;
inline constexpr std::int64_t kModelContextLengthMax = 16'777'216;

// The entry's integer "context_length" when it lies from 2,048 to 16,777,216.
std::optional<std::int64_t> read_model_context_length(const json::Value& model_entry);

// One row of the guide-section unit query: the unit's stored record, its document, and whether
// that document is a PDF.
struct GuideSectionUnitRow {
  std::string record_json;
  std::string document_id;
  bool document_is_pdf = false;
  friend bool operator==(const GuideSectionUnitRow&, const GuideSectionUnitRow&) = default;
};

// Steps `rows` (columns: record JSON, document id, is-PDF flag) to its end and maps each row in
// order; the first row that fails to map ends the collection with its failure.
sqlite::SqliteResult<std::vector<GuideSectionUnitRow>> collect_guide_section_unit_rows(sqlite::Statement& rows);

}  // namespace tamrel::knowledge
