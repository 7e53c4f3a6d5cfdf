// ExtractorRegistry maps MIME types to extractors by priority. Each (MIME type, priority) place,
// a slot, holds one extractor; a later registration at a taken slot takes it over (and says so
// in a warning). A name index lists the slots each extractor name holds, so that an extractor can
// be removed, or replaced by registering its name again. Lookups prefer the exact MIME type and
// fall back to wildcard patterns ("image/*").
//
// Both indexes are sorted maps: list_extractor_names is sorted, and between wildcard patterns of
// equal priority the smaller pattern key wins.
//
// One registry exists per process (global_extractor_registry), behind one read/write lock that
// the caller of register_extractor, remove_extractor (write side), get_extractor,
// lookup_extractors_for_mime, list_extractor_names and find_extractor_by_name (read side) holds.
// Extractors' initialize and shutdown run under the write lock, priority and can_handle under
// the read lock: none of them may touch the registry. No extraction runs under the lock: lookups
// hand out RegisteredExtractor copies, which keep their extractors alive after a removal.
// Log events use the target "morvane::plugins::registry::extractor".
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <vector>

#include "morvane/core/error/extraction_error.h"
#include "morvane/plugins/extractor.h"

namespace morvane {

// A registry entry: the input view, always present, and the document view, present for every
// extractor offering both (the same object) and absent for an input-only plug-in. The registry
// reads name, priority, MIME types, initialize, shutdown and can_handle through the input view.
// As a DocumentExtractor it is the adapter through which the engine drives any entry.
class RegisteredExtractor final : public DocumentExtractor {
 public:
  RegisteredExtractor(std::shared_ptr<InputExtractor> input_view,
                      std::shared_ptr<DocumentExtractor> document_view);
  RegisteredExtractor(const RegisteredExtractor&) = default;
  RegisteredExtractor& operator=(const RegisteredExtractor&) = default;

  [[nodiscard]] const std::shared_ptr<InputExtractor>& input_view() const { return input_; }
  [[nodiscard]] const std::shared_ptr<DocumentExtractor>& document_view() const {
    return document_;
  }

  [[nodiscard]] std::string_view name() const override { return input_->name(); }
  [[nodiscard]] std::string version() const override { return input_->version(); }
  Result<void> initialize() override { return input_->initialize(); }
  Result<void> shutdown() override { return input_->shutdown(); }
  [[nodiscard]] std::string_view description() const override { return input_->description(); }
  [[nodiscard]] std::string_view author() const override { return input_->author(); }
  [[nodiscard]] MimeTypeList supported_mime_types() const override {
    return input_->supported_mime_types();
  }
  [[nodiscard]] std::int32_t priority() const override { return input_->priority(); }
  [[nodiscard]] bool can_handle(const std::filesystem::path& path,
                                std::string_view mime_type) const override {
    return input_->can_handle(path, mime_type);
  }

  // With a document view, its operation; without one, the input view's `extract` on a bytes
  // input (a copy of the bytes) or a uri input (the path as text), turned back into an
  // InternalDocument by internal_document_from_extracted.
  Result<InternalDocument> extract_bytes(std::span<const std::uint8_t> content,
                                         std::string_view mime_type,
                                         const ExtractionConfig& config) const override;
  Result<InternalDocument> extract_file(const std::filesystem::path& path,
                                        std::string_view mime_type,
                                        const ExtractionConfig& config) const override;

 private:
  std::shared_ptr<InputExtractor> input_;
  std::shared_ptr<DocumentExtractor> document_;
};

// An entry whose two views are the one object.
RegisteredExtractor registered_extractor(const std::shared_ptr<FormatExtractor>& extractor);

// A finished result as an internal document: source format and MIME type are the result's MIME
// type; metadata, tables, images, warnings, form fields, formulas, links and the optional parts
// move over; a non-empty `content` becomes the pre-rendered content. No elements.
InternalDocument internal_document_from_extracted(ExtractedDocument result);

struct ExtractorSlot {
  std::string mime_type;
  std::int32_t priority = 0;

  friend bool operator==(const ExtractorSlot&, const ExtractorSlot&) = default;
};

struct ExtractorRegistry {
  // MIME type as declared (byte-exact) -> priority -> the one extractor in that slot. No MIME key
  // is kept with an empty map.
  std::map<std::string, std::map<std::int32_t, RegisteredExtractor>, std::less<>> by_mime;
  // Extractor name -> the slots it holds, in the order of its MIME types.
  std::map<std::string, std::vector<ExtractorSlot>, std::less<>> by_name;
};

// Refuses "" ("Plugin name cannot be empty") and any name holding a White_Space character
// ("Plugin name '<name>' cannot contain whitespace"), both Validation errors.
Result<void> validate_plugin_name(std::string_view name);

// Validates the name, initialises the extractor, removes an extractor registered under the same
// name (shutting it down), then stores the entry in a slot per MIME type, taking slots held by
// other extractors. Failures: the validation error, the extractor's initialize error, or the old
// instance's shutdown error (the new instance is then shut down again and not registered).
Result<void> register_extractor(ExtractorRegistry& registry, RegisteredExtractor entry);

// Removes `name` from every slot it holds and shuts its instance down; an unknown name, or a
// name holding no slot, succeeds without a shutdown. A shutdown error is returned with the
// extractor already removed.
Result<void> remove_extractor(ExtractorRegistry& registry, std::string_view name);

// The highest-priority entry for the exact MIME type, else the highest-priority entry among the
// wildcard patterns that match it; UnsupportedFormat with the MIME type when there is none.
// can_handle is not asked.
Result<RegisteredExtractor> get_extractor(const ExtractorRegistry& registry,
                                          std::string_view mime_type);

// The entries for the exact MIME type whose can_handle accepts (path, MIME type), highest
// priority first; when there are none, the accepting entries of every matching wildcard pattern,
// sorted by priority (stable). Possibly empty.
std::vector<RegisteredExtractor> lookup_extractors_for_mime(const ExtractorRegistry& registry,
                                                            const std::filesystem::path& path,
                                                            std::string_view mime_type);

// Every registered name, sorted.
std::vector<std::string> list_extractor_names(const ExtractorRegistry& registry);

// The entry registered under `name` (found through its first slot), or nothing.
std::optional<RegisteredExtractor> find_extractor_by_name(const ExtractorRegistry& registry,
                                                          std::string_view name);

// Removes every slot equal to (mime_type, priority), byte for byte; the rest keep their order.
void release_extractor_slot(std::vector<ExtractorSlot>& slots, std::string_view mime_type,
                            std::int32_t priority);

// The process-wide registry and its lock.
struct SharedExtractorRegistry {
  std::shared_mutex mutex;
  ExtractorRegistry registry;
};
std::shared_ptr<SharedExtractorRegistry> global_extractor_registry();

// The best entry of the process-wide registry for the MIME type (its read lock held for the
// lookup alone), as a new shared DocumentExtractor; the error of get_extractor otherwise.
Result<std::shared_ptr<DocumentExtractor>> extractor_for_mime(std::string_view mime_type);

}  // namespace morvane
