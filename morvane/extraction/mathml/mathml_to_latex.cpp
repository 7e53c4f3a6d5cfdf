#include "morvane/extraction/mathml/mathml_to_latex.h"

#include "morvane/core/xml/xml_pull_reader.h"
#include "morvane/core/xml/xml_tree.h"

namespace morvane {

std::expected<std::string, SecurityViolation> mathml_document_to_latex(
    std::string_view text, const SecurityLimits& limits) {
  const xml::StrippedXml stripped = xml::strip_xml_doctype(text);
  const auto document = xml::parse_xml_tree(
      stripped.text(), {.allow_doctype = false,
                        .max_depth = std::min(limits.max_nesting_depth, limits.max_xml_depth)});
  if (!document) return std::string();
  // No element converter is available in this build: every formula gives the empty LaTeX.
  return std::string();
}

}  // namespace morvane
