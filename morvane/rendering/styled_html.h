// The seam through which the pipeline renders styled semantic HTML (themes, CSS class prefix)
// when the HTML output format is asked for with an `html_output` section. The styled renderer
// lives elsewhere in the library and installs its factory here; with no factory installed there
// is no styled HTML and the default HTML of derivation stays.
//
// A renderer is built and used once per pipeline run, on the run's thread. The factory slot is
// installed once during start-up (install_* may be called at any time; the slot is read
// atomically) and then read by any number of runs at once.
#pragma once

#include <memory>
#include <string>

#include "morvane/core/config/html_config.h"
#include "morvane/core/error/extraction_error.h"
#include "morvane/types/internal_document.h"

namespace morvane {

class StyledHtmlRenderer {
 public:
  virtual ~StyledHtmlRenderer() = default;
  virtual Result<std::string> render(const InternalDocument& document) const = 0;
};

// Builds a renderer with its stylesheet from a copy of the `html_output` section, or fails (for
// example with a Validation error for a class prefix holding other characters than letters,
// digits, hyphens and underscores).
using StyledHtmlRendererFactory =
    Result<std::unique_ptr<StyledHtmlRenderer>> (*)(HtmlOutputConfig html_output);

// nullptr removes the factory.
void install_styled_html_factory(StyledHtmlRendererFactory factory);
[[nodiscard]] StyledHtmlRendererFactory styled_html_factory();

}  // namespace morvane
