// Input provenance: where a document of an engine call came from, recorded in its metadata's
// `additional` map as "source_kind", "source_uri", "final_uri" (JSON strings) and "source_index"
// (an unsigned JSON number). Each entry replaces one an extractor may have set. Any thread.
#pragma once

#include <cstdint>
#include <string_view>

#include "morvane/types/extracted_document.h"

namespace morvane {

void record_source_provenance(ExtractedDocument& document, std::string_view kind,
                              std::string_view source_uri, std::string_view final_uri,
                              std::uint64_t source_index);

}  // namespace morvane
