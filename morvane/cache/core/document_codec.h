// How file extraction turns a document into cache entry bytes and back. The result codecs plug
// in here; until one is installed, encoding yields nothing (nothing is written) and decoding
// refuses every entry (every lookup is a miss).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "morvane/types/extracted_document.h"

namespace morvane {

struct DocumentCacheCodec {
  std::function<std::optional<std::vector<std::uint8_t>>(const ExtractedDocument&)> encode;
  std::function<std::optional<ExtractedDocument>(std::span<const std::uint8_t>)> decode;
};

// Replaces the process-wide codec; an empty function restores that half's refusal. Thread-safe.
void set_document_cache_codec(DocumentCacheCodec codec);

std::optional<std::vector<std::uint8_t>> encode_document_for_cache(const ExtractedDocument& document);
std::optional<ExtractedDocument> decode_document_from_cache(std::span<const std::uint8_t> bytes);

}  // namespace morvane
