// Front-end access control: which operations of the desktop shell's modules and plugins the
// front end may call directly, from which window and web view and from which origin, and
// within which scopes. The table is resolved once, when the application context is built, and
// only read afterwards; any thread may consult it.
//
// The application's own commands are not in the table and are never checked against it.
#pragma once

#include <compare>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/json/value.h"

namespace tamrel {

// Where the calling page's content comes from, as the shell knows it (never as the page says).
struct ContentOrigin {
  enum class Kind : std::uint8_t { Local, Remote };
  Kind kind = Kind::Local;
  // The page's URL, for remote content.
  std::string url;

  static ContentOrigin local() { return ContentOrigin{}; }
  static ContentOrigin remote(std::string page_url) { return ContentOrigin{Kind::Remote, std::move(page_url)}; }
};

// Who makes a direct call: filled in by the shell from its own window and web-view records.
struct ShellCaller {
  std::string window_label;
  std::string webview_label;
  ContentOrigin origin;
};

// One grant of one operation.
struct AccessEntry {
  std::vector<std::string> window_patterns;
  std::vector<std::string> webview_patterns;
  // None: local content. A pattern: remote content whose URL matches it.
  std::optional<std::string> remote_url_pattern;
  std::optional<std::uint64_t> scope_reference;
};

struct AccessScope {
  std::vector<json::Value> allow;
  std::vector<json::Value> deny;
};

struct OperationKey {
  std::string module;
  std::string operation;
  friend auto operator<=>(const OperationKey&, const OperationKey&) = default;
  friend bool operator==(const OperationKey&, const OperationKey&) = default;
};

struct AccessTable {
  std::map<OperationKey, std::vector<AccessEntry>> allowed;
  std::map<OperationKey, std::vector<AccessEntry>> denied;
  std::map<std::uint64_t, AccessScope> operation_scopes;
  std::map<std::string, AccessScope, std::less<>> global_scopes;
};

// What an allowed call runs with: the operation scopes of the matching entries and the
// module's global scope (null when the module has none). Points into the table.
struct AccessGrant {
  std::vector<const AccessScope*> operation_scopes;
  const AccessScope* global_scope = nullptr;
};

// The access decision: denied entries first, then the matching allowed entries. None when the
// call is refused.
std::optional<AccessGrant> decide_access(const AccessTable& table, const ShellCaller& caller, std::string_view module,
                                         std::string_view operation);

// Glob matching over labels and URLs: "*" matches any run of characters (also none), "?" any
// one character; everything else matches itself.
bool glob_matches(std::string_view pattern, std::string_view text);

// --- The application's table ---

inline constexpr std::string_view kOpenerModule = "opener";

// The operations of one callable module: those the front end may call and those the module
// also defines but the front end may not.
struct ModuleOperations {
  std::string_view module;
  std::span<const std::string_view> allowed;
  std::span<const std::string_view> refused;
};

// Every callable module in the order the table lists them: app, event, image, menu, path,
// resource, tray, webview, window, dialog, opener, tamrel-platform.
std::span<const ModuleOperations> front_end_module_operations();

// The resolved capability of the window "main": one entry per allowed operation (window
// pattern "main", no web-view pattern, local content, no scope), nothing denied, no operation
// scope, and the opener's global scope of mail, telephone and web links.
AccessTable resolve_front_end_access_table();

// Whether the opener may open `url`: it matches an allowed {"url": pattern} of the opener's
// global scope and no denied one.
bool opener_allows(const AccessTable& table, std::string_view url);
// The opener's refusal: "Not allowed to open url " + url, and " with " + program when named.
std::string opener_refusal(std::string_view url, std::optional<std::string_view> program);

}  // namespace tamrel
