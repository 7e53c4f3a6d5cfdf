// The configuration's two byte forms: compact JSON text (the engine's per-input extraction key
// hashes it) and MessagePack, positional (records as arrays of field values; the file cache key
// hashes it) or named (records as maps keyed by field name).
//
// Each record declares its fields once, in encoding order, with what an absent value becomes
// (written always, written as null, or left out), and every form is produced from that one
// declaration. Maps of the configuration are ordered containers, so equal configurations give
// equal bytes in every run.
//
// Encoding fails only on a file-system path that is not valid UTF-8 ("path contains invalid
// UTF-8 characters") or on a failed allocation. The forms can hold provider keys and secrets:
// they feed digests only and must never be logged, printed or stored.
//
// Pure functions; any thread.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "morvane/core/config/extraction_config.h"
#include "morvane/core/msgpack/msgpack_writer.h"

namespace morvane {

inline constexpr std::string_view kInvalidPathUtf8 = "path contains invalid UTF-8 characters";

// Every record with its own encoders; each has encode_config_json and encode_config_msgpack.
#define MORVANE_ENCODED_CONFIG_RECORDS(X)                                                   \
  X(ExtractionConfig) X(SecurityLimits) X(ConcurrencyConfig) X(PageConfig) X(OcrStrategy)     \
  X(ContentFilterConfig) X(ImageOutputFormat) X(ImageExtractionConfig) X(TokenReductionConfig) \
  X(LanguageDetectionConfig) X(PostProcessorConfig) X(EmailConfig) X(CsvConfig) X(UrlConfig)  \
  X(ImagePreprocessingConfig) X(TesseractConfig) X(OcrElementConfig) X(OcrQualityThresholds)  \
  X(OcrPipelineStage) X(OcrPipelineConfig) X(VlmFallback) X(OcrConfig)                        \
  X(HtmlPreprocessingConfig) X(HtmlConversionOptions) X(HtmlOutputConfig)                     \
  X(LlmProviderConfig) X(LlmCacheConfig) X(LlmBudgetConfig) X(LlmRateLimitConfig)             \
  X(BedrockConfig) X(CredentialProviderConfig) X(LlmConfig) X(StructuredExtractionConfig)     \
  X(NerConfig) X(RedactionConfig) X(SummarizationConfig) X(TranslationConfig)                 \
  X(PageClassificationConfig) X(ChunkClassificationConfig) X(CaptioningConfig)                \
  X(AccelerationConfig) X(DenseModelSource) X(LocalModelSource) X(DenseEmbeddingConfig)       \
  X(SparseEmbeddingConfig) X(LateInteractionConfig) X(ChunkSizing) X(ChunkingConfig)

// Values written as a single text, or as a one-entry map for a custom category.
#define MORVANE_ENCODED_CONFIG_VALUES(X) X(PiiCategory) X(EntityCategory) X(OutputFormat)

#define MORVANE_DECLARE_CONFIG_ENCODERS(T)                                                  \
  std::expected<std::string, std::string> encode_config_json(const T& value);               \
  std::expected<void, std::string> encode_config_msgpack(const T& value, MessagePackWriter& out);
MORVANE_ENCODED_CONFIG_RECORDS(MORVANE_DECLARE_CONFIG_ENCODERS)
MORVANE_ENCODED_CONFIG_VALUES(MORVANE_DECLARE_CONFIG_ENCODERS)
#undef MORVANE_DECLARE_CONFIG_ENCODERS

// Whole-buffer forms of any record above: a fresh writer, named or positional.
template <class T>
std::expected<std::vector<std::uint8_t>, std::string> encode_config_msgpack(const T& value,
                                                                            bool named) {
  MessagePackWriter out(named);
  if (auto done = encode_config_msgpack(value, out); !done) return std::unexpected(done.error());
  return out.take();
}

// The JSON text of a configuration, built in a buffer of 128 bytes to start with.
inline std::expected<std::string, std::string> serialize_extraction_config_json(
    const ExtractionConfig& config) {
  return encode_config_json(config);
}

// Node-content fields of the document structure's MessagePack form: "heading_level" (group
// nodes; nil when absent) and "level" (heading nodes). The key is written in named form only.
bool write_heading_level_field(MessagePackWriter& out, std::optional<std::uint8_t> heading_level);
bool write_level_field(MessagePackWriter& out, std::uint8_t level);

}  // namespace morvane
