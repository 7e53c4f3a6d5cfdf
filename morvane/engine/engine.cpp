#include "morvane/engine/engine.h"

#include <array>
#include <cstdint>
#include <exception>
#include <new>

#include "base/hash.h"
#include "morvane/core/config/config_encoding.h"
#include "morvane/core/extractor/extract.h"
#include "morvane/core/extractor/interrupt.h"
#include "morvane/core/mime/magic_signatures.h"
#include "morvane/core/mime/mime_detection.h"
#include "morvane/engine/file_uri.h"
#include "morvane/text/text_decoding.h"
#include "morvane/types/provenance.h"

namespace morvane {
namespace {

constexpr std::string_view kOctetStream = "application/octet-stream";
constexpr std::uint64_t kInputIndex = 0;

class DiscardingObserver final : public EngineObserver {
 public:
  void record(EngineEvent /*event*/) override {}
};

void record(const ExtractionEngine& engine, std::string_view name, std::optional<double> value,
            std::optional<std::string> message = std::nullopt) {
  engine.observer().record(EngineEvent{value, std::string(name), std::move(message)});
}

Result<ExtractionResult> extract_bytes_input(DocumentExtractorInput input,
                                             const ExtractionConfig& config) {
  if (!input.bytes) {
    return std::unexpected(
        ExtractionError::validation("extract input kind 'bytes' requires the 'bytes' field"));
  }
  const std::string mime_type = bytes_input_mime_type(input);
  ExtractionConfig named = config;
  named.source_name = input.source_name;
  auto document = with_extraction_timeout(named, [&](const ExtractionConfig& limited) {
    return extract_bytes(*input.bytes, mime_type, limited);
  });
  if (!document) return std::unexpected(std::move(document.error()));
  const std::string_view source =
      input.source_name ? std::string_view(*input.source_name) : std::string_view("<bytes>");
  record_source_provenance(*document, "bytes", source, source, kInputIndex);
  return single_document_result(std::move(*document));
}

Result<ExtractionResult> extract_uri_input(DocumentExtractorInput input,
                                           const ExtractionConfig& config) {
  if (!input.uri) {
    return std::unexpected(
        ExtractionError::validation("extract input kind 'uri' requires the 'uri' field"));
  }
  const std::string& uri = *input.uri;
  if (uri.starts_with("http://") || uri.starts_with("https://")) {
    return std::unexpected(ExtractionError::unsupported_format(
        "HTTP(S) URI extraction requires the 'url-ingestion' feature: " + uri));
  }
  std::filesystem::path path;
  if (uri.find("://") != std::string::npos) {
    if (!uri.starts_with("file://")) {
      return std::unexpected(ExtractionError::unsupported_format(
          "unsupported URI scheme for extraction input: " + uri));
    }
    if (!config.url.allow_local_file_inputs || !config.url.allow_file_uris) {
      return std::unexpected(
          ExtractionError::validation("file:// URI inputs are disabled by configuration"));
    }
    auto converted = file_uri_to_path(uri);
    if (!converted) return std::unexpected(std::move(converted.error()));
    path = std::move(*converted);
  } else {
    if (!config.url.allow_local_file_inputs) {
      return std::unexpected(ExtractionError::validation(
          "local filesystem path inputs are disabled by configuration"));
    }
    path = uri;
  }
  auto document = with_extraction_timeout(config, [&](const ExtractionConfig& limited) {
    return extract_file(path, input.mime_type, limited);
  });
  if (!document) return std::unexpected(std::move(document.error()));
  const std::string& native = path.native();
  const std::string final_uri = decode_utf8_lossy(
      std::span(reinterpret_cast<const std::uint8_t*>(native.data()), native.size()));
  record_source_provenance(*document, "uri", uri, final_uri, kInputIndex);
  return single_document_result(std::move(*document));
}

Result<ExtractionResult> extract_guarded(const ExtractionEngine& engine,
                                         DocumentExtractorInput input,
                                         const ExtractionConfig& config) {
  record(engine, "extract_start", 0.0);
  if (config.cancel_token && config.cancel_token->is_cancelled()) {
    const ExtractionError cancelled = ExtractionError::cancelled();
    record(engine, "extract_error", std::nullopt, cancelled.to_string());
    return std::unexpected(cancelled);
  }
  // The cache's `get` would answer here for an input with a key (engine_cache_key) and `put`
  // would store the result below; that round trip needs the result's JSON form, so no seam is
  // consulted yet.
  auto result = engine_extract_input(std::move(input), config);
  if (!result) {
    record(engine, "extract_error", std::nullopt, result.error().to_string());
    return result;
  }
  record(engine, "extract_complete", 1.0);
  return result;
}

}  // namespace

std::shared_ptr<const ExtractionEngine> ExtractionEngine::create(
    std::shared_ptr<CacheSeam> cache, std::shared_ptr<EngineObserver> observer) {
  if (!cache) cache = std::make_shared<NoopCacheSeam>();
  if (!observer) observer = std::make_shared<DiscardingObserver>();
  return std::shared_ptr<const ExtractionEngine>(
      new ExtractionEngine(std::move(cache), std::move(observer)));
}

std::string bytes_input_mime_type(const DocumentExtractorInput& input) {
  if (input.mime_type) return *input.mime_type;
  if (input.source_name) {
    if (auto by_name = detect_mime_from_path(*input.source_name, /*check_exists=*/false)) {
      return std::move(*by_name);
    }
  }
  if (input.bytes) {
    if (const auto magic = detect_magic_mime(*input.bytes)) return std::string(*magic);
  }
  return std::string(kOctetStream);
}

std::optional<std::string> engine_cache_key(const DocumentExtractorInput& input,
                                            const ExtractionConfig& config) {
  if (input.kind == ExtractorInputKind::Uri || !input.bytes) return std::nullopt;
  const ExtractionConfig input_config =
      input.config ? apply_config_override(config, *input.config) : config;
  const auto json = encode_config_json(input_config);
  if (!json) return std::nullopt;
  tamrel::Blake3 hasher;
  hasher.update(std::string_view("morvane-engine-extract-v1"));
  const std::uint64_t length = input.bytes->size();
  std::array<std::uint8_t, 8> length_le{};
  for (std::size_t i = 0; i < 8; ++i) length_le[i] = static_cast<std::uint8_t>(length >> (8 * i));
  hasher.update(std::span<const std::uint8_t>(length_le));
  hasher.update(std::span<const std::uint8_t>(*input.bytes));
  if (input.mime_type) hasher.update(*input.mime_type);
  hasher.update(std::string_view("\0", 1));
  if (input.source_name) hasher.update(*input.source_name);
  hasher.update(std::string_view("\0", 1));
  hasher.update(*json);
  const auto digest = hasher.finish();
  return tamrel::to_hex(std::span<const std::uint8_t>(digest));
}

Result<ExtractionResult> engine_extract_input(DocumentExtractorInput input,
                                              const ExtractionConfig& config) {
  ExtractionConfig input_config =
      input.config ? apply_config_override(config, *input.config) : config;
  ensure_cancel_token(input_config);
  if (input.kind == ExtractorInputKind::Uri) {
    return extract_uri_input(std::move(input), input_config);
  }
  return extract_bytes_input(std::move(input), input_config);
}

Result<ExtractionResult> engine_extract(const ExtractionEngine& engine, DocumentExtractorInput input,
                                        const ExtractionConfig& config) {
  std::optional<ExtractionError> failure;
  try {
    return extract_guarded(engine, std::move(input), config);
  } catch (const std::bad_alloc&) {
    failure = ExtractionError::other("Extraction ran out of memory");
  } catch (const std::exception& error) {
    failure = ExtractionError::other(std::string("Extraction failed unexpectedly: ") + error.what());
  } catch (...) {
    failure = ExtractionError::other("Extraction failed unexpectedly");
  }
  try {
    record(engine, "extract_error", std::nullopt, failure->to_string());
  } catch (...) {
    // The observer failing as well changes nothing: the call still answers with the error.
  }
  return std::unexpected(std::move(*failure));
}

}  // namespace morvane
