// The plugins of the desktop shell and what they reach while they initialise. A plugin has a
// name and an initialisation step that registers the direct operations it offers with the
// shell's router (under the plugin's name as module) and, if it needs one, a script for every
// page. The program's plugins, in this order: `tamrel-platform` (offers nothing; its two
// listener operations pass the access table and then find no handler), `dialog` (message, open
// and save) and `opener` (open_url, reveal_item, and the link-click script).
//
// A list keeps its plugins in registration order; registering a name again drops the earlier
// plugin of that name and appends the new one at the end. The shell initialises them in order
// when the application is built, and the first that fails fails the build.
//
// Lists are built and initialised on the main thread; the handlers they register run on the
// shell's operation workers.
#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/command_error.h"
#include "platform/shell.h"
#include "startup/access_table.h"
#include "startup/shell_operation_router.h"

namespace tamrel {

struct FileDialogFilter {
  std::string name;
  std::vector<std::string> extensions;
};

struct FileDialogRequest {
  enum class Mode : std::uint8_t { Open, Save };
  Mode mode = Mode::Open;
  bool multiple = false;
  bool directory = false;
  std::string title;
  std::optional<std::string> default_path;
  std::vector<FileDialogFilter> filters;
};

// What a plugin reaches while it initialises and, through what it captures, afterwards.
class ShellPluginHost {
 public:
  virtual ~ShellPluginHost() = default;
  virtual Shell& shell() = 0;
  virtual ShellOperationRouter& router() = 0;
  virtual const AccessTable& access_table() const = 0;
  // Injected into every page at document start, after the bridge.
  virtual void add_page_script(std::string source) = 0;
  // Shows a native file chooser and waits for it; the chosen paths, empty when cancelled. Never
  // called on the user-interface thread.
  virtual std::vector<std::string> choose_files(const FileDialogRequest& request) = 0;
};

struct ShellPlugin {
  std::string name;
  std::function<Result<void>(ShellPluginHost& host)> initialise;
};

class ShellPluginList {
 public:
  void add(ShellPlugin plugin);
  [[nodiscard]] std::vector<std::string> names() const;
  // Initialises every plugin in order; the first failure stops there and answers
  // "plugin <name> failed to initialise: <message>".
  [[nodiscard]] std::expected<void, std::string> initialise_all(ShellPluginHost& host) const;

 private:
  std::vector<ShellPlugin> plugins_;
};

inline constexpr std::string_view kPlatformPluginName = "tamrel-platform";
inline constexpr std::string_view kDialogPluginName = "dialog";
inline constexpr std::string_view kOpenerPluginName = "opener";

ShellPlugin platform_plugin();
ShellPlugin dialog_plugin();
ShellPlugin opener_plugin();

// platform, dialog, opener.
ShellPluginList default_shell_plugins();

// Whether the native opener hands `url` to the system: its scheme is http, https, mailto or tel
// (in any letter case) and the opener's scope in `table` allows it. The page's link-click rule
// is only a convenience; this is the check that counts.
bool native_opener_accepts(const AccessTable& table, std::string_view url);

}  // namespace tamrel
