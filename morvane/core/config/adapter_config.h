// The configuration under which the application's document adapter runs the library. It lives
// here so that the adapter and the library's tests share one definition of it. Any thread.
#pragma once

#include "morvane/core/config/extraction_config.h"

namespace morvane {

// A new configuration holding the adapter's fixed values: 600-second limit, standard security
// limits, embedded files up to 50 MiB, archives nested at most 3 deep, OCR off, element-based
// results with per-page content and no page markers, plain output with Markdown escaping,
// document structure on, notebook cells with source and outputs, images at 300 dpi in their own
// encoding, URL inputs limited to 100 per result and 1,000 in total with local files and file
// URIs allowed, cache off. Every other optional is absent, the cancellation slot included (the
// adapter's runtime installs a fresh flag per request). Never fails.
ExtractionConfig build_adapter_extraction_config();

}  // namespace morvane
