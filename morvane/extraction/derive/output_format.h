// The output-format step of derivation: the document's text in the requested format. "plain" and
// "structured" give none; a built-in format reuses a matching pre-rendered text or calls its
// renderer; a custom name goes through the renderer registry, and a missing or failing renderer
// becomes one "output-format" warning and no formatted text (the caller keeps the plain content).
//
// Runs on the caller's thread; the registry is read under its own lock.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "morvane/core/config/output_format.h"
#include "morvane/rendering/renderer.h"
#include "morvane/types/internal_document.h"

namespace morvane {

// May move the document's pre-rendered content out; adds at most one warning to `warnings`.
std::optional<std::string> render_formatted_content(InternalDocument& document,
                                                    const OutputFormat& output_format,
                                                    std::vector<ProcessingWarning>& warnings);

// The built-in render function of a fixed format name, when one is installed.
DocumentRenderFunction builtin_render_function(OutputFormat::Kind kind);

}  // namespace morvane
