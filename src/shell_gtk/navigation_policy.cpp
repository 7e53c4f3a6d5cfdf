#include "shell_gtk/navigation_policy.h"

#include "shell_gtk/scheme_responses.h"

namespace tamrel {

bool page_request_allowed(PageRequest request, std::string_view uri) {
  return request == PageRequest::navigation && is_frontend_address(uri);
}

std::string_view page_request_name(PageRequest request) {
  return request == PageRequest::new_window ? "new-window" : "navigation";
}

}  // namespace tamrel
