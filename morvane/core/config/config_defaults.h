// The configuration's standard values. The member initialisers of the records are neutral values
// (everything off) that the command line and tests start from; these functions give the values
// a configuration built "from its defaults" holds.
#pragma once

#include "morvane/core/config/extraction_config.h"

namespace morvane {

// Cache on, quality processing on, a 600-second time limit, 50 MiB of embedded files, plain
// output with Markdown escaping, both notebook cell kinds, the standard URL handling (100 links
// per result, 1000 in all, local files and file URIs allowed) and archives three levels deep.
ExtractionConfig default_extraction_config();

// The URL handling a configuration built from its defaults holds.
UrlConfig default_url_config();

// The HTML-to-Markdown options the HTML conversion uses when a configuration holds none.
HtmlConversionOptions default_html_conversion_options();

// The limits in force for `config`: its own record, or the standard values.
SecurityLimits effective_security_limits(const ExtractionConfig& config);

}  // namespace morvane
