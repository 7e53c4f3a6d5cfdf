#include "morvane/types/provenance.h"

#include <string>

namespace morvane {

void record_source_provenance(ExtractedDocument& document, std::string_view kind,
                              std::string_view source_uri, std::string_view final_uri,
                              std::uint64_t source_index) {
  using tamrel::json::Value;
  JsonMap& additional = document.metadata.additional;
  additional.insert_or_assign("source_kind", Value(std::string(kind)));
  additional.insert_or_assign("source_uri", Value(std::string(source_uri)));
  additional.insert_or_assign("final_uri", Value(std::string(final_uri)));
  additional.insert_or_assign("source_index", Value(source_index));
}

}  // namespace morvane
