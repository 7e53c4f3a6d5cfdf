#include <gtest/gtest.h>

#include <string>

#include "shell_gtk/navigation_policy.h"

namespace tamrel {
namespace {

struct Case {
  const char* uri;
  bool navigation_allowed;
};

// Addresses a page can try to send its frame to: by a link, a `location` change, a form, a
// redirect or a dropped file.
const Case kCases[] = {
    // The front end itself.
    {"tamrel://localhost", true},
    {"tamrel://localhost/", true},
    {"tamrel://localhost/index.html", true},
    {"tamrel://localhost/index.html#/cards", true},
    {"tamrel://localhost/decks/today?view=list", true},
    // The web.
    {"https://example.invalid/e2e", false},
    {"http://example.invalid/", false},
    {"https://localhost/index.html", false},
    {"http://127.0.0.1:8080/", false},
    {"mailto:someone@example.invalid", false},
    // Local files, as a link or as the navigation a dropped file starts.
    {"file:///etc/hostname", false},
    {"file:///home/user/Documents/notes.pdf", false},
    // Addresses that carry their own content or script.
    {"data:text/html,<script>alert(1)</script>", false},
    {"about:blank", false},
    {"about:srcdoc", false},
    {"javascript:alert(1)", false},
    {"javascript:location='https://example.invalid/'", false},
    {"blob:tamrel://localhost/6f1c2d8e", false},
    // The application scheme on any other host, and look-alikes of the front end's address.
    {"tamrel://other/index.html", false},
    {"tamrel://localhost.example.invalid/", false},
    {"tamrel://localhost:8080/index.html", false},
    {"tamrel://localhost@example.invalid/", false},
    {"tamrel://localhostx/", false},
    {"tamrel:index.html", false},
    {"tamrel-asset://localhost/image.png", false},
    {"asset://localhost/%2Fhome%2Fuser%2Fimage.png", false},
    {"https://example.invalid/?next=tamrel://localhost/", false},
    {"", false},
};

TEST(NavigationPolicy, TheMainFrameMayOnlyMoveWithinTheFrontEnd) {
  for (const Case& each : kCases) {
    SCOPED_TRACE(each.uri);
    EXPECT_EQ(page_request_allowed(PageRequest::navigation, each.uri), each.navigation_allowed);
  }
}

TEST(NavigationPolicy, NoNewWindowOpensWhateverItsAddress) {
  // window.open, a target "_blank" link the page script did not take, a middle click: the front
  // end's own pages included, since the program keeps one page per window.
  for (const Case& each : kCases) {
    SCOPED_TRACE(each.uri);
    EXPECT_FALSE(page_request_allowed(PageRequest::new_window, each.uri));
  }
}

TEST(NavigationPolicy, RefusalsAreTracedByKind) {
  EXPECT_EQ(page_request_name(PageRequest::navigation), "navigation");
  EXPECT_EQ(page_request_name(PageRequest::new_window), "new-window");
}

}  // namespace
}  // namespace tamrel
