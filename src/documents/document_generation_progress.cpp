#include "documents/document_generation_progress.h"

namespace tamrel {

std::optional<json::Value> read_document_generation_progress(std::string_view /*document_id*/) {
  return std::nullopt;
}

}  // namespace tamrel
