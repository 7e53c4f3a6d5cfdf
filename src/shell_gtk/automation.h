// Web-view automation for the GUI checks: with `--automation` on its command line (and only
// there, in every kind of build) the program lets a local WebDriver (WebKitWebDriver) drive its
// real window: the web context allows automation, the window's web view is created as one that
// automation controls, and every automation session the driver starts is given the program's
// name and answered with that window's web view, never a new one. The driver reaches the
// program only through the inspector address it gave the program in WEBKIT_INSPECTOR_SERVER;
// an address that is not on the loopback interface refuses automation.
//
// The parsing and the address check are pure; enable_automation runs on the user-interface
// thread before the first window is created.
#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

typedef struct _WebKitWebContext WebKitWebContext;
typedef struct _WebKitWebView WebKitWebView;

namespace tamrel {

inline constexpr std::string_view kAutomationFlag = "--automation";

struct ProgramArguments {
  bool automation = false;
  // Arguments the program does not know; reported, then left alone.
  std::vector<std::string> unknown;
};

// The arguments after the program's name.
ProgramArguments parse_program_arguments(std::span<const char* const> arguments);

// Whether the inspector address `host:port` (or `[v6]:port`) is on the loopback interface.
bool is_loopback_inspector_address(std::string_view address);

// Why automation cannot be allowed in this environment, or nothing when it can: the inspector
// address (absent means the engine's own local default) must be a loopback one.
std::optional<std::string> automation_refusal(const char* inspector_address);

// Allows automation on `context`; sessions get `application_name` and `main_view()`.
void enable_automation(WebKitWebContext* context, std::string application_name,
                       std::function<WebKitWebView*()> main_view);

}  // namespace tamrel
