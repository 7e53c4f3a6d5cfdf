#include <fmt/core.h>
#include <gtest/gtest.h>
#include <jsc/jsc.h>

#include <string>

#include "base/json/json.h"
#include "shell_gtk/page_scripts.h"
#include "shell_gtk/shell_plugins.h"
#include "startup/access_table.h"

// The script engine keeps a few allocations for the life of the process.
extern "C" const char* __lsan_default_suppressions() { return "leak:libjavascriptcoregtk-4.1.so\n"; }

namespace tamrel {
namespace {

// The rule as the page runs it, in the script engine without a page. One context for the whole
// process: the engine's machine is not torn down between cases.
JSCContext* rule_context() {
  static JSCContext* context = [] {
    JSCContext* made = jsc_context_new();
    const std::string rule(link_click_rule_source());
    g_object_unref(jsc_context_evaluate(made, rule.c_str(), static_cast<gssize>(rule.size())));
    return made;
  }();
  return context;
}

// What the rule answers for one click (a JSON object): the address, or "null".
std::string link_to_open(const std::string& click) {
  const std::string call = "String(tamrelLinkToOpen(" + click + "))";
  JSCValue* answer = jsc_context_evaluate(rule_context(), call.c_str(), static_cast<gssize>(call.size()));
  gchar* text = jsc_value_to_string(answer);
  std::string result(text);
  g_free(text);
  g_object_unref(answer);
  return result;
}

TEST(LinkClick, TheRuleTakesOnlyUnhandledPrimaryNewWindowClicksOnWebMailAndPhoneLinks) {
  struct Case {
    const char* name;
    int button;
    const char* modifiers;  // any of "c" (Ctrl), "s" (Shift), "m" (Meta), "a" (Alt)
    const char* target;
    const char* href;
    bool handled;
    bool opens;
  };
  const Case cases[] = {
      {"https, _blank", 0, "", "_blank", "https://example.invalid/e2e", false, true},
      {"http, _blank", 0, "", "_blank", "http://example.invalid/", false, true},
      {"mailto, _blank", 0, "", "_blank", "mailto:someone@example.invalid", false, true},
      {"tel, Ctrl", 0, "c", "", "tel:+15550100", false, true},
      {"https, Shift", 0, "s", "_self", "https://example.invalid/", false, true},
      {"upper-case scheme", 0, "", "_blank", "HTTPS://example.invalid/", false, true},
      {"same window, no modifier", 0, "", "", "https://example.invalid/", false, false},
      {"already handled by the page", 0, "", "_blank", "https://example.invalid/", true, false},
      {"middle button", 1, "", "_blank", "https://example.invalid/", false, false},
      {"secondary button", 2, "", "_blank", "https://example.invalid/", false, false},
      {"with Meta", 0, "m", "_blank", "https://example.invalid/", false, false},
      {"with Alt", 0, "a", "_blank", "https://example.invalid/", false, false},
      {"Ctrl with Alt", 0, "ca", "", "https://example.invalid/", false, false},
      {"file link", 0, "", "_blank", "file:///etc/hostname", false, false},
      {"javascript link", 0, "c", "_blank", "javascript:alert(1)", false, false},
      {"front-end page", 0, "", "_blank", "tamrel://localhost/index.html", false, false},
      {"no address", 0, "", "_blank", "", false, false},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(each.name);
    const std::string modifiers = each.modifiers;
    const auto flag = [&](char key) { return modifiers.find(key) != std::string::npos ? "true" : "false"; };
    const std::string click = fmt::format(
        R"({{"button":{},"defaultPrevented":{},"ctrlKey":{},"shiftKey":{},"metaKey":{},"altKey":{},"href":{},"target":{}}})",
        each.button, each.handled ? "true" : "false", flag('c'), flag('s'), flag('m'), flag('a'),
        json::write(json::Value(each.href)), json::write(json::Value(each.target)));
    EXPECT_EQ(link_to_open(click), each.opens ? std::string(each.href) : std::string("null"));
  }
}

TEST(LinkClick, TheNativeOpenerChecksSchemeAndScopeAgain) {
  const AccessTable table = resolve_front_end_access_table();
  struct Case {
    const char* url;
    bool accepted;
  };
  const Case cases[] = {
      {"https://example.invalid/e2e", true}, {"http://example.invalid/", true},
      {"mailto:someone@example.invalid", true}, {"tel:+15550100", true},
      {"file:///etc/hostname", false},       {"javascript:alert(1)", false},
      {"tamrel://localhost/index.html", false}, {"ftp://example.invalid/", false},
      {"", false},                           {"https:", false},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(each.url);
    EXPECT_EQ(native_opener_accepts(table, each.url), each.accepted);
  }
}

}  // namespace
}  // namespace tamrel
