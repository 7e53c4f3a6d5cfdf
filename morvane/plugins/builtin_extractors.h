// The 28 built-in extractors: their identities (name, version "1.1.0", description, author),
// priorities, MIME types (86 in all, each claimed by one built-in) and file operations, the
// registration of all of them into the process-wide registry, and the once-only set-up that
// every extraction runs first (ensure_default_extractors).
//
// Built-ins are stateless: one instance per registration serves any number of extractions on
// any threads. Extractors whose format has no body in this build yet answer UnsupportedFormat
// with the MIME type, so that an extraction fails cleanly and a later registration can take over.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "morvane/core/error/extraction_error.h"
#include "morvane/plugins/extractor.h"

namespace morvane {

// How a built-in reads a file before its byte extraction.
enum class BuiltinFileOperation : std::uint8_t {
  Default,                  // load_file_bytes, then the body
  WithLocalReferences,      // extract_file_with_base_dir: then the local image references
  ReadFile,                 // read_file_async, then the body
};

using ExtractorBody = Result<InternalDocument> (*)(std::span<const std::uint8_t> content,
                                                   std::string_view mime_type,
                                                   const ExtractionConfig& config);

struct BuiltinExtractorSpec {
  std::string_view name;
  std::string_view description;
  std::int32_t priority;
  MimeTypeList mime_types;
  BuiltinFileOperation file_operation;
  ExtractorBody body;  // nullptr: the format's extractor is not part of this build yet
};

// The 28 built-ins in registration order.
std::span<const BuiltinExtractorSpec> builtin_extractor_specs();

class BuiltinExtractor final : public FormatExtractor {
 public:
  explicit BuiltinExtractor(const BuiltinExtractorSpec& spec) : spec_(&spec) {}

  [[nodiscard]] std::string_view name() const override { return spec_->name; }
  [[nodiscard]] std::string version() const override { return "1.1.0"; }
  Result<void> initialize() override { return {}; }
  Result<void> shutdown() override { return {}; }
  [[nodiscard]] std::string_view description() const override { return spec_->description; }
  // "Morvane Team", except the empty text for the built-ins whose description is empty.
  [[nodiscard]] std::string_view author() const override;
  [[nodiscard]] MimeTypeList supported_mime_types() const override { return spec_->mime_types; }
  [[nodiscard]] std::int32_t priority() const override { return spec_->priority; }
  [[nodiscard]] bool can_handle(const std::filesystem::path& /*path*/,
                                std::string_view /*mime_type*/) const override {
    return true;
  }

  Result<InternalDocument> extract_bytes(std::span<const std::uint8_t> content,
                                         std::string_view mime_type,
                                         const ExtractionConfig& config) const override;
  Result<InternalDocument> extract_file(const std::filesystem::path& path,
                                        std::string_view mime_type,
                                        const ExtractionConfig& config) const override;

 private:
  const BuiltinExtractorSpec* spec_;
};

// Registers a new instance of each built-in, in order, under the process-wide registry's write
// lock; stops at the first failure and returns it (those before it stay registered).
Result<void> register_default_extractors();

// The first call registers the built-ins; a failed first registration is tried again by the next
// call. Afterwards a call that finds the registry empty (every extractor removed) registers them
// again. Concurrent first callers wait for the running attempt.
Result<void> ensure_default_extractors();

}  // namespace morvane
