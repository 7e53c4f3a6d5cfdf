#include "morvane/cache/core/document_codec.h"

#include <memory>
#include <mutex>

namespace morvane {
namespace {

std::mutex& codec_mutex() {
  static std::mutex mutex;
  return mutex;
}

std::shared_ptr<const DocumentCacheCodec>& installed_codec() {
  static std::shared_ptr<const DocumentCacheCodec> codec =
      std::make_shared<const DocumentCacheCodec>();
  return codec;
}

std::shared_ptr<const DocumentCacheCodec> current_codec() {
  std::lock_guard lock(codec_mutex());
  return installed_codec();
}

}  // namespace

void set_document_cache_codec(DocumentCacheCodec codec) {
  auto next = std::make_shared<const DocumentCacheCodec>(std::move(codec));
  std::lock_guard lock(codec_mutex());
  installed_codec() = std::move(next);
}

std::optional<std::vector<std::uint8_t>> encode_document_for_cache(const ExtractedDocument& document) {
  const auto codec = current_codec();
  if (!codec->encode) return std::nullopt;
  return codec->encode(document);
}

std::optional<ExtractedDocument> decode_document_from_cache(std::span<const std::uint8_t> bytes) {
  const auto codec = current_codec();
  if (!codec->decode) return std::nullopt;
  return codec->decode(bytes);
}

}  // namespace morvane
