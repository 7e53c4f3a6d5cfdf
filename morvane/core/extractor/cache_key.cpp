#include "morvane/core/extractor/cache_key.h"

#include <array>
#include <cstdint>

#include "base/hash.h"
#include "morvane/core/config/config_encoding.h"

namespace morvane {
namespace {

void drop_llm_cache(std::optional<LlmConfig>& llm) {
  if (llm) llm->cache.reset();
}

std::string hex16(const std::array<std::uint8_t, 32>& digest) {
  return tamrel::to_hex(std::span<const std::uint8_t>(digest.data(), 16));
}

}  // namespace

ExtractionConfig normalise_config_for_cache_key(const ExtractionConfig& config) {
  ExtractionConfig copy = config;
  copy.use_cache = true;
  copy.cache_namespace.reset();
  copy.cache_ttl_secs.reset();
  if (copy.ocr) {
    if (copy.ocr->tesseract_config) copy.ocr->tesseract_config->use_cache = true;
    drop_llm_cache(copy.ocr->vlm_config);
    if (copy.ocr->pipeline) {
      for (auto& stage : copy.ocr->pipeline->stages) drop_llm_cache(stage.vlm_config);
    }
  }
  if (copy.chunking && copy.chunking->embedding) {
    if (auto* llm = std::get_if<DenseModelSource::Llm>(&copy.chunking->embedding->model.kind)) {
      llm->llm.cache.reset();
    }
  }
  if (copy.structured_extraction) copy.structured_extraction->llm.cache.reset();
  if (copy.ner) drop_llm_cache(copy.ner->llm);
  if (copy.summarization) drop_llm_cache(copy.summarization->llm);
  if (copy.translation) copy.translation->llm.cache.reset();
  if (copy.page_classification) copy.page_classification->llm.cache.reset();
  if (copy.chunk_classification) copy.chunk_classification->llm.cache.reset();
  if (copy.captioning) copy.captioning->llm.cache.reset();
  return copy;
}

std::string compute_cache_key(const ExtractionConfig& config, std::string_view mime_type) {
  const ExtractionConfig normalised = normalise_config_for_cache_key(config);
  tamrel::Blake3 hasher;
  hasher.update(mime_type);
  if (auto encoded = encode_config_msgpack(normalised, /*named=*/false)) {
    hasher.update(std::span<const std::uint8_t>(*encoded));
  }
  hasher.update(std::string_view("\0source_name\0", 13));
  if (normalised.source_name) hasher.update(*normalised.source_name);
  hasher.update(std::string_view("\0tessdata\0", 10));
  if (normalised.ocr && normalised.ocr->tessdata) {
    // std::map orders names by bytes, a prefix before its extensions.
    for (const auto& [name, data] : *normalised.ocr->tessdata) {
      hasher.update(name);
      std::array<std::uint8_t, 8> length{};
      for (std::size_t i = 0; i < 8; ++i) {
        length[i] = static_cast<std::uint8_t>(static_cast<std::uint64_t>(data.size()) >> (8 * i));
      }
      hasher.update(std::span<const std::uint8_t>(length));
      hasher.update(std::span<const std::uint8_t>(data));
    }
  }
  return hex16(hasher.finish());
}

}  // namespace morvane
