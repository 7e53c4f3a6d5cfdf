// ExtractionEngine is the library's entry for the application: engine_extract takes one
// DocumentExtractorInput (bytes in memory, or a local path or file: URI) and one configuration
// and yields an ExtractionResult holding that one document, with its provenance recorded. Around
// the extraction it reports progress events to an observer and consults a result cache; both are
// interfaces the engine's creator may supply, and the defaults do nothing. HTTP(S) inputs are
// refused: the engine follows no URL.
//
// An engine is immutable and shared (its cache and observer are called from whichever thread
// runs a call). engine_extract is a plain call on the caller's thread; it checks the request's
// cancellation flag at its start, runs the extraction under the configuration's time limit, and
// never lets an exception out: one escaping the library becomes an Other error. The caller's
// configuration is never changed, except that a cancellation flag it carries is shared with the
// per-input copies and may be set by an expiring time limit.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "morvane/core/config/extraction_config.h"
#include "morvane/core/error/extraction_error.h"
#include "morvane/engine/extraction_result.h"
#include "morvane/engine/seams/cache.h"
#include "morvane/plugins/extractor_input.h"

namespace morvane {

struct EngineEvent {
  std::optional<double> value;
  std::string name;  // "extract_start", "extract_cache_hit", "extract_error", "extract_complete"
  std::optional<std::string> message;
};

class EngineObserver {
 public:
  virtual ~EngineObserver() = default;
  // Called synchronously on the thread running the call; it cannot fail the call.
  virtual void record(EngineEvent event) = 0;
};

class ExtractionEngine {
 public:
  // A missing cache is NoopCacheSeam; a missing observer discards every event.
  static std::shared_ptr<const ExtractionEngine> create(
      std::shared_ptr<CacheSeam> cache = nullptr, std::shared_ptr<EngineObserver> observer = nullptr);

  [[nodiscard]] CacheSeam& cache() const { return *cache_; }
  [[nodiscard]] EngineObserver& observer() const { return *observer_; }

 private:
  ExtractionEngine(std::shared_ptr<CacheSeam> cache, std::shared_ptr<EngineObserver> observer)
      : cache_(std::move(cache)), observer_(std::move(observer)) {}

  std::shared_ptr<CacheSeam> cache_;
  std::shared_ptr<EngineObserver> observer_;
};

Result<ExtractionResult> engine_extract(const ExtractionEngine& engine, DocumentExtractorInput input,
                                        const ExtractionConfig& config);

// The input's own configuration (the call's, with the input's override applied and a
// cancellation flag when a time limit is set), then the bytes or uri road.
Result<ExtractionResult> engine_extract_input(DocumentExtractorInput input,
                                              const ExtractionConfig& config);

// The MIME type of a bytes input: its `mime_type`; else the type of `source_name`'s extension;
// else the magic-number detector's answer for the bytes; else "application/octet-stream".
std::string bytes_input_mime_type(const DocumentExtractorInput& input);

// The cache key of a bytes input: 64 hexadecimal digits of BLAKE3 over
// "morvane-engine-extract-v1", the content's length (u64, little-endian) and bytes, the MIME type,
// a zero byte, the source name, a zero byte and the JSON form of the input's configuration (the
// per-input override applied). None for URI inputs, inputs without bytes, or a configuration that
// cannot be encoded.
std::optional<std::string> engine_cache_key(const DocumentExtractorInput& input,
                                            const ExtractionConfig& config);

}  // namespace morvane
