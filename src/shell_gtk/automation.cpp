#include "shell_gtk/automation.h"

#include <webkit2/webkit2.h>

#include <charconv>

namespace tamrel {
namespace {

struct AutomationTarget {
  std::string application_name;
  std::function<WebKitWebView*()> main_view;
};

WebKitWebView* on_create_web_view(WebKitAutomationSession*, gpointer data) {
  WebKitWebView* view = static_cast<AutomationTarget*>(data)->main_view();
  // The session takes a reference to the view it is given; the window keeps its own.
  return view != nullptr ? WEBKIT_WEB_VIEW(g_object_ref(view)) : nullptr;
}

void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer data) {
  auto* target = static_cast<AutomationTarget*>(data);
  WebKitApplicationInfo* info = webkit_application_info_new();
  webkit_application_info_set_name(info, target->application_name.c_str());
  webkit_automation_session_set_application_info(session, info);
  webkit_application_info_unref(info);
  g_signal_connect(session, "create-web-view", G_CALLBACK(on_create_web_view), target);
}

bool is_port(std::string_view text) {
  unsigned port = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), port);
  return !text.empty() && error == std::errc() && end == text.data() + text.size() && port > 0 && port <= 65535;
}

}  // namespace

ProgramArguments parse_program_arguments(std::span<const char* const> arguments) {
  ProgramArguments parsed;
  for (const char* argument : arguments) {
    const std::string_view text = argument != nullptr ? std::string_view(argument) : std::string_view();
    if (text == kAutomationFlag) {
      parsed.automation = true;
    } else {
      parsed.unknown.emplace_back(text);
    }
  }
  return parsed;
}

bool is_loopback_inspector_address(std::string_view address) {
  std::string_view host;
  std::string_view port;
  if (address.starts_with('[')) {
    const std::size_t close = address.find("]:");
    if (close == std::string_view::npos) return false;
    host = address.substr(1, close - 1);
    port = address.substr(close + 2);
  } else {
    const std::size_t colon = address.rfind(':');
    if (colon == std::string_view::npos) return false;
    host = address.substr(0, colon);
    port = address.substr(colon + 1);
  }
  if (!is_port(port)) return false;
  if (host == "localhost" || host == "::1") return true;
  // 127.0.0.0/8, written as four decimal parts.
  if (!host.starts_with("127.")) return false;
  int parts = 0;
  std::size_t start = 0;
  while (start <= host.size()) {
    const std::size_t dot = host.find('.', start);
    const std::string_view part = host.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
    unsigned value = 0;
    const auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), value);
    if (part.empty() || part.size() > 3 || error != std::errc() || end != part.data() + part.size() || value > 255) {
      return false;
    }
    ++parts;
    if (dot == std::string_view::npos) break;
    start = dot + 1;
  }
  return parts == 4;
}

std::optional<std::string> automation_refusal(const char* inspector_address) {
  if (inspector_address == nullptr || *inspector_address == '\0') return std::nullopt;
  if (is_loopback_inspector_address(inspector_address)) return std::nullopt;
  return std::string("the inspector address ") + inspector_address + " is not a loopback address";
}

void enable_automation(WebKitWebContext* context, std::string application_name,
                       std::function<WebKitWebView*()> main_view) {
  webkit_web_context_set_automation_allowed(context, TRUE);
  // Lives as long as the context, which lives as long as the process.
  auto* target = new AutomationTarget{std::move(application_name), std::move(main_view)};
  g_signal_connect(context, "automation-started", G_CALLBACK(on_automation_started), target);
}

}  // namespace tamrel
