#include "morvane/extraction/derive/relationships.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>

#include <fmt/format.h>

#include "morvane/core/log/log.h"

namespace morvane {

namespace {
constexpr std::string_view kLogTarget = "morvane::extraction::derive";
constexpr std::size_t kListedKeys = 10;
}  // namespace

void resolve_relationships(InternalDocument& document) {
  std::unordered_map<std::string_view, std::uint32_t> element_of_label;
  for (std::size_t i = 0; i < document.elements.size(); ++i) {
    const auto& element = document.elements[i];
    const auto code = element.kind.code;
    if (code == InternalElementKind::FootnoteRef || code == InternalElementKind::CommentRef) continue;
    if (element.label) element_of_label.try_emplace(*element.label, static_cast<std::uint32_t>(i));
  }

  std::vector<std::string> unresolved;
  for (auto& relationship : document.relationships) {
    const auto* key = std::get_if<std::string>(&relationship.target);
    if (key == nullptr) continue;
    const auto found = element_of_label.find(*key);
    if (found != element_of_label.end()) {
      relationship.target = found->second;
      continue;
    }
    // The key comes from the document, so it travels as a marked field, not in the message.
    log::emit(log::Level::Debug, kLogTarget, "Unresolvable relationship key",
              {log::document_field("key", *key)});
    unresolved.push_back(*key);
  }
  if (unresolved.empty()) return;

  std::sort(unresolved.begin(), unresolved.end());
  unresolved.erase(std::unique(unresolved.begin(), unresolved.end()), unresolved.end());
  const std::size_t count = unresolved.size();
  std::string listed;
  for (std::size_t i = 0; i < std::min(count, kListedKeys); ++i) {
    if (i > 0) listed.append(", ");
    listed.append(unresolved[i]);
  }
  std::string message = fmt::format(
      "{} cross-reference target(s) could not be resolved and were dropped from the document "
      "structure: {}",
      count, listed);
  if (count > kListedKeys) message.append(fmt::format(" (and {} more)", count - kListedKeys));
  push_processing_warning_once(document.processing_warnings,
                               ProcessingWarning{"relationships", std::move(message)});
}

}  // namespace morvane
