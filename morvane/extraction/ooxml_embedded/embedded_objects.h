// Files stored in an OOXML package's embeddings folder, extracted as nested documents. Every file
// under the prefix is read (at most the per-file cap + 1 bytes), typed from its content (an OLE
// compound file through its root streams, anything else through the ZIP container detection,
// falling back to the name's extension) and extracted through the registry with a copy of the
// configuration whose max_archive_depth is one less. Successes become archive entries; every skip
// or failure becomes a warning whose source is the label followed by "_embedded_objects". The
// operation never fails as a whole.
#pragma once

#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "morvane/core/config/extraction_config.h"
#include "morvane/types/carried_records.h"
#include "morvane/types/shared_records.h"

namespace morvane {

struct EmbeddedObjects {
  std::vector<ArchiveEntry> entries;
  std::vector<ProcessingWarning> warnings;
};

EmbeddedObjects extract_embedded_objects(std::span<const std::uint8_t> package,
                                         std::string_view prefix, std::string_view label,
                                         const ExtractionConfig& config);

}  // namespace morvane
