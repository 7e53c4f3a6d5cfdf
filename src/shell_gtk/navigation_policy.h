// What the web view of a window may load on its own: the decision behind the web view's
// "decide-policy" signal, kept apart from GTK so that every refusal can be checked directly.
// The main frame stays on the front end (`tamrel://localhost/…`): a link or `location` change to
// any other address (another site, `file:`, `data:`, `about:blank`, `javascript:`, another host
// of the application scheme) and the navigation the engine starts when a file is dropped on a
// page that does not take the drop are refused; so is every request for a new window
// (`window.open`, target "_blank"), whatever its address, since the program has one window per
// page and web links go to the system opener instead. Pure functions; any thread.
#pragma once

#include <string_view>

namespace tamrel {

enum class PageRequest {
  // The frame itself is to load the address (a link, a `location` change, a dropped file).
  navigation,
  // A new window is to load the address.
  new_window,
};

// Whether the web view may carry out `request` for `uri`: only a navigation within the front end.
bool page_request_allowed(PageRequest request, std::string_view uri);

// The kind as the refusal trace names it: "navigation" or "new-window".
std::string_view page_request_name(PageRequest request);

}  // namespace tamrel
