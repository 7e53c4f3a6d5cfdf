// DocumentExtractorInput is one input of an extraction: a document held in memory (kind bytes) or
// a local path or file URI (kind uri), with the caller's MIME type, the name of an in-memory
// document and an optional per-input configuration override. Moved into the engine or into an
// extractor's `extract`, which owns it from then on. Plain values; any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "morvane/core/config/config_override.h"

namespace morvane {

enum class ExtractorInputKind : std::uint8_t { Bytes = 0, Uri = 1 };

struct DocumentExtractorInput {
  std::optional<ExtractionConfigOverride> config;
  std::optional<std::vector<std::uint8_t>> bytes;
  std::optional<std::string> uri;
  std::optional<std::string> mime_type;
  std::optional<std::string> source_name;
  ExtractorInputKind kind = ExtractorInputKind::Bytes;
};

}  // namespace morvane
