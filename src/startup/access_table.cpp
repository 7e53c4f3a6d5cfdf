#include "startup/access_table.h"

#include <algorithm>

namespace tamrel {
namespace {

bool any_matches(const std::vector<std::string>& patterns, std::string_view text) {
  return std::any_of(patterns.begin(), patterns.end(),
                     [&](const std::string& pattern) { return glob_matches(pattern, text); });
}

bool entry_matches(const AccessEntry& entry, const ShellCaller& caller) {
  const bool place = any_matches(entry.window_patterns, caller.window_label) ||
                     any_matches(entry.webview_patterns, caller.webview_label);
  if (!place) return false;
  if (caller.origin.kind == ContentOrigin::Kind::Local) return !entry.remote_url_pattern.has_value();
  return entry.remote_url_pattern.has_value() && glob_matches(*entry.remote_url_pattern, caller.origin.url);
}

bool any_entry_matches(const std::map<OperationKey, std::vector<AccessEntry>>& entries, const OperationKey& key,
                       const ShellCaller& caller) {
  auto found = entries.find(key);
  if (found == entries.end()) return false;
  return std::any_of(found->second.begin(), found->second.end(),
                     [&](const AccessEntry& entry) { return entry_matches(entry, caller); });
}

// Whether `url` matches the `url` member of one of the scope values.
bool scope_lists_url(const std::vector<json::Value>& values, std::string_view url) {
  return std::any_of(values.begin(), values.end(), [&](const json::Value& value) {
    const json::Value* pattern = value.find("url");
    return pattern != nullptr && pattern->is_string() && glob_matches(pattern->as_string(), url);
  });
}

}  // namespace

bool glob_matches(std::string_view pattern, std::string_view text) {
  std::size_t p = 0;
  std::size_t t = 0;
  std::size_t star = std::string_view::npos;
  std::size_t resume = 0;
  while (t < text.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == text[t]) && pattern[p] != '*') {
      ++p;
      ++t;
    } else if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      resume = t;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      t = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

std::optional<AccessGrant> decide_access(const AccessTable& table, const ShellCaller& caller, std::string_view module,
                                         std::string_view operation) {
  const OperationKey key{std::string(module), std::string(operation)};
  if (any_entry_matches(table.denied, key, caller)) return std::nullopt;
  auto allowed = table.allowed.find(key);
  if (allowed == table.allowed.end()) return std::nullopt;

  AccessGrant grant;
  bool matched = false;
  for (const AccessEntry& entry : allowed->second) {
    if (!entry_matches(entry, caller)) continue;
    matched = true;
    if (entry.scope_reference) {
      auto scope = table.operation_scopes.find(*entry.scope_reference);
      if (scope != table.operation_scopes.end()) grant.operation_scopes.push_back(&scope->second);
    }
  }
  if (!matched) return std::nullopt;
  if (auto global = table.global_scopes.find(module); global != table.global_scopes.end()) {
    grant.global_scope = &global->second;
  }
  return grant;
}

bool opener_allows(const AccessTable& table, std::string_view url) {
  auto scope = table.global_scopes.find(kOpenerModule);
  if (scope == table.global_scopes.end()) return false;
  return !scope_lists_url(scope->second.deny, url) && scope_lists_url(scope->second.allow, url);
}

std::string opener_refusal(std::string_view url, std::optional<std::string_view> program) {
  std::string text = "Not allowed to open url ";
  text += url;
  if (program) {
    text += " with ";
    text += *program;
  }
  return text;
}

}  // namespace tamrel
