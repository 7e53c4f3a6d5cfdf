#include "morvane/core/extractor/extract.h"

#include <sys/stat.h>

#include <mutex>
#include <shared_mutex>

#include <fmt/format.h>

#include "base/utf8.h"
#include "morvane/cache/core/document_codec.h"
#include "morvane/cache/core/extraction_cache.h"
#include "morvane/cache/utilities/cache_utilities.h"
#include "morvane/core/config/concurrency.h"
#include "morvane/core/extractor/cache_key.h"
#include "morvane/core/config/worker_pool.h"
#include "morvane/core/extractor/interrupt.h"
#include "morvane/core/log/log.h"
#include "morvane/core/mime/mime_detection.h"
#include "morvane/core/pipeline/pipeline.h"
#include "morvane/plugins/builtin_extractors.h"
#include "morvane/plugins/registry/extractor_registry.h"
#include "morvane/text/text_decoding.h"

namespace morvane {
namespace {

constexpr std::string_view kLogTarget = "morvane::core::extractor";
constexpr std::string_view kOctetStream = "application/octet-stream";
constexpr std::string_view kFileLogTarget = "morvane::core::extractor::file";

std::string display_path(const std::filesystem::path& path) {
  const std::string& native = path.native();
  return decode_utf8_lossy(
      std::span(reinterpret_cast<const std::uint8_t*>(native.data()), native.size()));
}

void ensure_worker_pool(const ExtractionConfig& config) {
  init_global_worker_pool(resolve_thread_budget(config.concurrency));
}

bool allows_fallback(const ExtractionError& error) {
  return error.kind() == ExtractionError::Kind::PluginError ||
         error.kind() == ExtractionError::Kind::UnsupportedFormat;
}

}  // namespace

EffectiveConfig ensure_page_extraction(const ExtractionConfig& config) {
  const bool pages_needed =
      config.result_format == ResultFormat::ElementBased || config.chunking.has_value();
  if (!pages_needed || (config.pages && config.pages->extract_pages)) {
    return EffectiveConfig::borrowed(config);
  }
  ExtractionConfig copy = config;
  if (!copy.pages) copy.pages = PageConfig{};
  copy.pages->extract_pages = true;
  return EffectiveConfig::copied(std::move(copy));
}

Result<ExtractedDocument> extract_file(const std::filesystem::path& path,
                                       const std::optional<std::string>& mime_type,
                                       const ExtractionConfig& config) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) {
    return std::unexpected(
        ExtractionError::io(IoError::not_found("File does not exist: " + display_path(path))));
  }
  if (auto valid = validate_ocr_switches(config); !valid) {
    return std::unexpected(std::move(valid.error()));
  }
  const std::optional<std::filesystem::path> unicode_path =
      tamrel::utf8::is_valid(path.native()) ? std::optional(path) : std::nullopt;
  auto settled = detect_or_validate_mime(unicode_path, mime_type);
  if (!settled) return std::unexpected(std::move(settled.error()));
  const EffectiveConfig effective = ensure_page_extraction(config);
  if (!config.use_cache || config.cache_ttl_secs == std::optional<std::uint64_t>(0)) {
    return dispatch_to_extractors(path, *settled, effective.get());
  }

  // Cached: the key is the content's hash and the configuration's. The file's identity is taken
  // from the descriptor that was hashed, so a file changed before the extraction read it is not
  // stored under the old content's key.
  auto hashed = hash_file_with_identity(path);
  if (!hashed) return std::unexpected(std::move(hashed.error()));
  const std::string key = hashed->hash + "_" + compute_cache_key(config, *settled);
  const std::optional<std::string> path_text =
      unicode_path ? std::optional<std::string>(path.native()) : std::nullopt;
  const ExtractionCache* cache = process_extraction_cache();
  if (cache) {
    auto found = cache->lookup(key, path_text, config.cache_namespace, config.cache_ttl_secs);
    if (found && *found) {
      if (auto decoded = decode_document_from_cache(**found)) {
        log::emit(log::Level::Debug, kFileLogTarget, "Extraction cache hit",
                  {log::field("cache_key", key)});
        return std::move(*decoded);
      }
    }
  }
  auto document = dispatch_to_extractors(path, *settled, effective.get());
  if (document && cache) {
    auto bytes = encode_document_for_cache(*document);
    // Checked last, just before the write: a file changed since it was hashed is not stored.
    if (bytes && file_identity(path) == hashed->identity) {
      (void)cache->write(key, std::move(*bytes), path_text, config.cache_namespace,
                         config.cache_ttl_secs);
    }
  }
  return document;
}

Result<ExtractedDocument> extract_bytes(std::span<const std::uint8_t> content,
                                        std::string_view mime_type,
                                        const ExtractionConfig& config) {
  if (auto valid = validate_ocr_switches(config); !valid) {
    return std::unexpected(std::move(valid.error()));
  }
  auto settled =
      mime_type == kOctetStream ? detect_zip_container_mime(content) : validate_mime_type(mime_type);
  if (!settled) return std::unexpected(std::move(settled.error()));
  const EffectiveConfig effective = ensure_page_extraction(config);
  ensure_worker_pool(effective.get());
  if (auto registered = ensure_default_extractors(); !registered) {
    return std::unexpected(std::move(registered.error()));
  }
  auto extractor = extractor_for_mime(*settled);
  if (!extractor) return std::unexpected(std::move(extractor.error()));
  if (auto go_on = check_interrupt(effective.get()); !go_on) {
    return std::unexpected(std::move(go_on.error()));
  }
  auto document = (*extractor)->extract_bytes(content, *settled, effective.get());
  if (!document) return std::unexpected(std::move(document.error()));
  return run_post_extraction_pipeline(std::move(*document), effective.get());
}

Result<ExtractedDocument> extract_bytes_nested(std::span<const std::uint8_t> content,
                                               std::string_view mime_type,
                                               const ExtractionConfig& config) {
  if (!config.extraction_timeout_secs) return extract_bytes(content, mime_type, config);
  return with_extraction_timeout(config, [&](const ExtractionConfig& limited) {
    return extract_bytes(content, mime_type, limited);
  });
}

Result<ExtractedDocument> dispatch_to_extractors(const std::filesystem::path& path,
                                                 std::string_view mime_type,
                                                 const ExtractionConfig& config) {
  ensure_worker_pool(config);
  if (auto registered = ensure_default_extractors(); !registered) {
    return std::unexpected(std::move(registered.error()));
  }
  std::vector<RegisteredExtractor> candidates;
  {
    const auto shared = global_extractor_registry();
    std::shared_lock lock(shared->mutex);
    candidates = lookup_extractors_for_mime(shared->registry, path, mime_type);
  }
  if (candidates.empty()) {
    return std::unexpected(ExtractionError::unsupported_format(std::string(mime_type)));
  }
  std::optional<ExtractionError> remembered;
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    if (auto go_on = check_interrupt(config); !go_on) {
      return std::unexpected(std::move(go_on.error()));
    }
    const RegisteredExtractor& candidate = candidates[i];
    auto document = candidate.extract_file(path, mime_type, config);
    if (!document) {
      if (i + 1 < candidates.size() && allows_fallback(document.error())) {
        if (log::enabled(log::Level::Debug)) {
          log::emit(log::Level::Debug, kLogTarget,
                    fmt::format("Extractor '{}' failed for MIME type '{}' with a fallback-eligible "
                                "error, trying the next candidate: {}",
                                candidate.name(), mime_type, document.error().to_string()));
        }
        remembered = std::move(document.error());
        continue;
      }
      return std::unexpected(std::move(document.error()));
    }
    if (i > 0) {
      push_processing_warning_once(
          document->processing_warnings,
          ProcessingWarning{"extractor-fallback",
                            fmt::format("extractor '{}' handled this document for MIME type '{}' "
                                        "after {} higher-priority extractor(s) failed",
                                        candidate.name(), mime_type, i)});
    }
    return run_post_extraction_pipeline(std::move(*document), config);
  }
  if (remembered) return std::unexpected(std::move(*remembered));
  return std::unexpected(ExtractionError::unsupported_format(std::string(mime_type)));
}

}  // namespace morvane
