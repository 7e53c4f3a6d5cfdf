// The configuration half of a file extraction's cache key: BLAKE3 over the MIME type, the
// positional MessagePack form of the configuration with its cache-only settings normalised, the
// source name and the in-memory OCR language data. Equal configurations (up to those settings)
// and an equal MIME type give the same 32 hexadecimal digits in every run.
#pragma once

#include <string>
#include <string_view>

#include "morvane/core/config/extraction_config.h"

namespace morvane {

// A copy with the settings that only steer caching made neutral: `use_cache` on, no namespace,
// no time-to-live, the Tesseract `use_cache` on and every nested language-model `cache` removed.
ExtractionConfig normalise_config_for_cache_key(const ExtractionConfig& config);

// Never fails: a configuration that cannot be encoded contributes nothing to the key.
std::string compute_cache_key(const ExtractionConfig& config, std::string_view mime_type);

}  // namespace morvane
