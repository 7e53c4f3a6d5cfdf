#include "morvane/types/internal_document.h"

#include <array>
#include <utility>

namespace morvane {

InternalDocument internal_document_new(std::string_view source_format) {
  InternalDocument document;
  document.source_format = std::string(source_format);
  document.metadata = metadata_default();
  return document;
}

void push_uri(InternalDocument& document, ExtractedUri uri) {
  if (document.uris.size() >= kMaxUrisPerDocument) {
    ++document.dropped_uri_count;
    return;
  }
  document.uris.push_back(std::move(uri));
}

std::string_view extraction_method_name(ExtractionMethod method) {
  static constexpr std::array<std::string_view, 3> kNames = {"native", "ocr", "mixed"};
  return kNames[static_cast<std::size_t>(method)];
}

}  // namespace morvane
