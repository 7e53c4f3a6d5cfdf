#include "morvane/engine/extraction_result.h"

namespace morvane {

std::uint32_t error_item_code(ExtractionError::Kind kind) {
  using Kind = ExtractionError::Kind;
  switch (kind) {
    case Kind::Io:
      return 1001;
    case Kind::Validation:
      return 1002;
    case Kind::UnsupportedFormat:
      return 1003;
    case Kind::Timeout:
      return 1004;
    case Kind::Cancelled:
      return 1005;
    case Kind::Security:
      return 1006;
    default:
      return 1099;
  }
}

ExtractionErrorItem make_error_item(std::uint64_t index, std::string source,
                                    const ExtractionError& error) {
  return ExtractionErrorItem{index, error_item_code(error.kind()), std::string(error.error_type()),
                             std::move(source), error.to_string()};
}

ExtractionResult single_document_result(ExtractedDocument document) {
  ExtractionResult result;
  result.results.push_back(std::move(document));
  result.summary.inputs = 1;
  result.summary.results = 1;
  return result;
}

}  // namespace morvane
