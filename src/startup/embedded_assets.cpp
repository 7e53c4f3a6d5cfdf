#include "startup/embedded_assets.h"

#include <brotli/decode.h>

#include <algorithm>
#include <memory>

namespace tamrel {
namespace {

struct DecoderDeleter {
  void operator()(BrotliDecoderState* state) const { BrotliDecoderDestroyInstance(state); }
};

void append_hashes(std::vector<ContentSecurityHash>& out, std::span<const std::string_view> sources,
                   ContentSecurityHash::Kind kind) {
  for (std::string_view source : sources) out.push_back(ContentSecurityHash{kind, source});
}

}  // namespace

std::optional<std::string> decode_stored_asset(std::span<const std::uint8_t> stored, std::uint64_t original_size) {
  if (original_size > kLargestEmbeddedFile) return std::nullopt;
  std::unique_ptr<BrotliDecoderState, DecoderDeleter> decoder(BrotliDecoderCreateInstance(nullptr, nullptr, nullptr));
  if (!decoder) return std::nullopt;

  bool complete = false;
  std::string bytes;
  // The buffer is not zero-filled first: the decoder writes every byte of it, or the result
  // is thrown away.
  bytes.resize_and_overwrite(static_cast<std::size_t>(original_size), [&](char* buffer, std::size_t capacity) {
    std::size_t available_in = stored.size();
    const std::uint8_t* next_in = stored.data();
    std::size_t available_out = capacity;
    auto* next_out = reinterpret_cast<std::uint8_t*>(buffer);
    const BrotliDecoderResult result =
        BrotliDecoderDecompressStream(decoder.get(), &available_in, &next_in, &available_out, &next_out, nullptr);
    complete = result == BROTLI_DECODER_RESULT_SUCCESS && available_in == 0 && available_out == 0;
    return complete ? capacity : std::size_t{0};
  });
  if (!complete) return std::nullopt;
  return bytes;
}

const EmbeddedAssetEntry* EmbeddedAssets::find(std::string_view key) const {
  const auto entries = table_.entries;
  auto found = std::lower_bound(entries.begin(), entries.end(), key,
                                [](const EmbeddedAssetEntry& entry, std::string_view wanted) { return entry.key < wanted; });
  if (found == entries.end() || found->key != key) return nullptr;
  return &*found;
}

std::optional<std::string> EmbeddedAssets::lookup(std::string_view key) const {
  const EmbeddedAssetEntry* entry = find(key);
  if (entry == nullptr) return std::nullopt;
  const std::uint64_t blob_size = table_.stored_bytes.size();
  if (entry->offset > blob_size || entry->stored_size > blob_size - entry->offset) return std::nullopt;
  return decode_stored_asset(table_.stored_bytes.subspan(entry->offset, entry->stored_size), entry->original_size);
}

std::vector<ContentSecurityHash> EmbeddedAssets::page_hashes(std::string_view page) const {
  std::vector<ContentSecurityHash> hashes;
  append_hashes(hashes, table_.global_script_hashes, ContentSecurityHash::Kind::Script);
  append_hashes(hashes, table_.global_style_hashes, ContentSecurityHash::Kind::Style);
  for (const EmbeddedPageHashes& own : table_.pages) {
    if (own.page == page) {
      append_hashes(hashes, own.script_hashes, ContentSecurityHash::Kind::Script);
      append_hashes(hashes, own.style_hashes, ContentSecurityHash::Kind::Style);
      break;
    }
  }
  return hashes;
}

}  // namespace tamrel
