// MathML documents to LaTeX. The document type declaration is cut out first and the text parsed
// with the XML tree reader (document types refused); text that does not parse gives the empty
// LaTeX. The conversion itself is a seam: until the MathML converter is part of this library the
// production conversion finds the math element and gives the empty LaTeX, so callers skip the
// formula. Callers that need a converter of their own (tests) pass one.
#pragma once

#include <expected>
#include <functional>
#include <string>
#include <string_view>

#include "morvane/core/config/extraction_config.h"
#include "morvane/core/error/extraction_error.h"

namespace morvane {

using MathmlConverter = std::function<std::expected<std::string, SecurityViolation>(
    std::string_view mathml_text, const SecurityLimits& limits)>;

std::expected<std::string, SecurityViolation> mathml_document_to_latex(std::string_view text,
                                                                       const SecurityLimits& limits);

}  // namespace morvane
