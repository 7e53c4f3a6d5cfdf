// The scripts the shell injects into every page of the window "main" at document start, before
// any script of the page runs (user scripts are not subject to the page's content-security
// policy):
//  - the bridge: `window.__tamrel`, the page's only way to the back end. Each call is posted as
//    one JSON text to the script-message handler "tamrel" and resolves with the result, or
//    rejects with exactly the error record or rejection string;
//  - the link-click rule: a primary-button click that the page has not handled, made without
//    Meta or Alt, on a link that opens in a new window (target "_blank") or is clicked with
//    Ctrl or Shift held, whose address uses http, https, mailto or tel, is taken from the web
//    view and handed to the native opener (which checks the address again). A click that would
//    open any other address in a new window is handed over too, so that the native opener refuses
//    it (the engine would refuse it silently).
// Constant texts; any thread.
#pragma once

#include <string>
#include <string_view>

#include "base/json/value.h"

namespace tamrel {

// The name of the script-message handler the bridge posts to.
inline constexpr std::string_view kBridgeMessageHandler = "tamrel";

std::string_view bridge_script_source();

// The rule alone: defines `tamrelLinkToOpen(click)`, where `click` holds `button`,
// `defaultPrevented`, `metaKey`, `altKey`, `ctrlKey`, `shiftKey`, `href` and `target`; it answers
// the address to open or null. Pure script, so that it runs in a bare script engine too.
std::string_view link_click_rule_source();

// The rule and the click listener that applies it.
std::string link_click_script_source();

// The script that hands one event to the page's listeners: the name and the payload are written
// by the JSON writer as literals, so no text of either can become code.
std::string event_delivery_script(std::string_view event_name, const json::Value& payload);

}  // namespace tamrel
