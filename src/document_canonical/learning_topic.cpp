#include "document_canonical/learning_topic.h"

#include <fmt/core.h>

#include <string_view>
#include <unordered_set>

#include "base/utf8.h"
#include "document_canonical/canonical_errors.h"

namespace tamrel::document_canonical {
namespace {

constexpr std::size_t max_title_characters = 500;
constexpr std::size_t max_summary_characters = 100'000;
constexpr std::size_t max_list_entries = 64;
constexpr std::size_t max_entry_characters = 2000;

// Trims, and keeps the first `limit` characters of what is left (not trimmed again).
std::string trimmed_prefix(std::string_view text, std::size_t limit) {
  return std::string(utf8::prefix_scalars(utf8::trim_white_space(text), limit));
}

std::string ascii_lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

std::vector<std::string> normalized_list(std::vector<std::string> entries) {
  std::vector<std::string> kept;
  std::unordered_set<std::string> seen;
  for (const std::string& entry : entries) {
    if (kept.size() == max_list_entries) break;
    std::string text = trimmed_prefix(entry, max_entry_characters);
    if (text.empty() || !seen.insert(ascii_lower(text)).second) continue;
    kept.push_back(std::move(text));
  }
  return kept;
}

}  // namespace

Result<LearningTopicText> normalize_learning_topic(std::size_t position, LearningTopicText topic) {
  if (topic.parent && *topic.parent >= position) return std::unexpected(learning_topic_parent(position));
  topic.title = trimmed_prefix(topic.title, max_title_characters);
  if (topic.title.empty()) topic.title = fmt::format("Learning topic {}", position + 1);
  topic.summary = trimmed_prefix(topic.summary, max_summary_characters);
  if (topic.summary.empty()) topic.summary = "Source-grounded learning material.";
  topic.learning_objectives = normalized_list(std::move(topic.learning_objectives));
  topic.key_concepts = normalized_list(std::move(topic.key_concepts));
  return topic;
}

}  // namespace tamrel::document_canonical
