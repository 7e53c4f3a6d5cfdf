#include "ai/document_intelligence/contracts/document_outline.h"

namespace tamrel {

std::expected<DocumentOutline, json::JsonDecodeError> read_document_outline(std::string_view text) {
  return read_text_with<DocumentOutline, ObjectFormOnly<DocumentOutline>>(text);
}

std::expected<std::vector<OutlineSection>, json::JsonDecodeError> read_outline_sections(std::string_view text) {
  return json::decode_text<std::vector<OutlineSection>>(text);
}

}  // namespace tamrel
