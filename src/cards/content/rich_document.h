// Rich card documents: the one JSON format of every rich text of cards, templates, question
// fields and editor drafts. This header holds the general check every such document passes
// before it is stored (budgets, schema version, node tree), the budget walk that collects the
// managed assets a document references, and the read-only walks that derive plain text.
// Pure functions over parsed JSON values; any thread.
#pragma once

#include <cstddef>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "base/command_error.h"
#include "base/json/value.h"

namespace tamrel::cards {

// Budgets of a document as a JSON value.
inline constexpr std::size_t kRichDocumentMaxDepth = 392;
inline constexpr std::size_t kRichDocumentMaxValues = 100'000;
inline constexpr std::size_t kRichDocumentMaxStringBytes = 1'000'000;
inline constexpr std::size_t kRichDocumentMaxBytes = 1'000'000;
// Limits of the node tree.
inline constexpr std::size_t kRichNodeMaxDepth = 128;
inline constexpr std::size_t kRichTextNodeMaxCharacters = 200'000;

// The full check of one rich document: budgets, schema version with the projection of the
// version 3 atoms, root and node tree. This is the check installed behind
// validate_card_rich_document (card_content_checks.h).
Result<void> check_card_rich_document(const json::Value& document);

// The iterative budget walk (depth 392, 100,000 values, 1,000,000-byte strings) followed by
// the compact serialisation, which must be at most 1,000,000 bytes ("card_content_too_large").
// Answers the serialisation.
Result<std::string> check_rich_document_budget(const json::Value& document);

// check_rich_document_budget and validate_rich_document in one walk, for callers that run both on
// the same document: the serialisation, and the assets validate_rich_document would answer or the
// failure it would answer once the budgets pass (the first media node without a valid identity).
struct BudgetedRichDocument {
  std::string serialised;
  std::vector<std::string> assets;
  std::optional<CommandError> asset_failure;
};
Result<BudgetedRichDocument> check_rich_document_budget_collecting_assets(const json::Value& document);

// The budget walk over any JSON value that also collects the managed assets ("image", "audio"
// and "video" nodes) it references: distinct and ascending by bytes.
Result<std::vector<std::string>> validate_rich_document(const json::Value& document);

// The root and node-tree rules over an already projected document (no version 3 atoms).
Result<void> require_rich_document_root(const json::Value& document);

// The content model of one node type over its children (`children` null: no "content").
Result<void> validate_rich_content_model(std::string_view type, const json::Array* children);

// Adds the "assetId" of every "image" node found anywhere in `value` to `assets`.
Result<void> collect_rich_document_assets(const json::Value& value, std::set<std::string>& assets);

// Appends the node's readable text: text, formula sources, media markers and separating spaces.
void collect_rich_document_text(const json::Value& node, std::string& buffer);

// True when the document holds a formula or any text that is not white space.
bool rich_document_has_content(const json::Value& document);

// The collected text of the document with its white space collapsed.
std::string rich_document_to_plain_text(const json::Value& document);

// One paragraph per line of `text` (LF, CRLF); an empty line gives an empty paragraph.
json::Value plain_text_to_rich_document(std::string_view text);

}  // namespace tamrel::cards
