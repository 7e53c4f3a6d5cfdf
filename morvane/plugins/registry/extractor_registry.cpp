#include "morvane/plugins/registry/extractor_registry.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <mutex>

#include <fmt/format.h>

#include "base/utf8.h"
#include "morvane/core/log/log.h"
#include "morvane/text/text_decoding.h"

namespace morvane {
namespace {

constexpr std::string_view kLogTarget = "morvane::plugins::registry::extractor";

// The MIME types as a bracketed list of quoted texts: ["text/plain", "text/x-org"].
std::string quoted_list(const std::vector<std::string>& items) {
  std::string out = "[";
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i > 0) out += ", ";
    out.push_back('"');
    for (const char c : items[i]) {
      if (c == '"' || c == '\\') out.push_back('\\');
      out.push_back(c);
    }
    out.push_back('"');
  }
  out.push_back(']');
  return out;
}

void emit_text(log::Level level, const std::string& text) {
  log::emit(level, kLogTarget, text);
}

bool is_wildcard_for(std::string_view pattern, std::string_view mime_type) {
  return pattern.size() >= 2 && pattern.ends_with("/*") &&
         mime_type.starts_with(pattern.substr(0, pattern.size() - 1));
}

}  // namespace

RegisteredExtractor::RegisteredExtractor(std::shared_ptr<InputExtractor> input_view,
                                         std::shared_ptr<DocumentExtractor> document_view)
    : input_(std::move(input_view)), document_(std::move(document_view)) {}

RegisteredExtractor registered_extractor(const std::shared_ptr<FormatExtractor>& extractor) {
  return RegisteredExtractor(extractor, extractor);
}

InternalDocument internal_document_from_extracted(ExtractedDocument result) {
  InternalDocument document = internal_document_new(result.mime_type);
  document.mime_type = result.mime_type;
  document.metadata = std::move(result.metadata);
  document.tables = std::move(result.tables);
  if (result.images) document.images = std::move(*result.images);
  document.processing_warnings = std::move(result.processing_warnings);
  document.form_fields = std::move(result.form_fields);
  document.formulas = std::move(result.formulas);
  if (result.uris) document.uris = std::move(*result.uris);
  document.children = std::move(result.children);
  document.annotations = std::move(result.annotations);
  document.pages = std::move(result.pages);
  document.ocr_elements = std::move(result.ocr_elements);
  document.llm_usage = std::move(result.llm_usage);
  document.revisions = std::move(result.revisions);
  if (!result.content.empty()) document.pre_rendered_content = std::move(result.content);
  return document;
}

Result<InternalDocument> RegisteredExtractor::extract_bytes(std::span<const std::uint8_t> content,
                                                            std::string_view mime_type,
                                                            const ExtractionConfig& config) const {
  if (document_) return document_->extract_bytes(content, mime_type, config);
  DocumentExtractorInput input;
  input.kind = ExtractorInputKind::Bytes;
  input.bytes = std::vector<std::uint8_t>(content.begin(), content.end());
  input.mime_type = std::string(mime_type);
  auto result = input_->extract(std::move(input), config);
  if (!result) return std::unexpected(std::move(result.error()));
  return internal_document_from_extracted(std::move(*result));
}

Result<InternalDocument> RegisteredExtractor::extract_file(const std::filesystem::path& path,
                                                           std::string_view mime_type,
                                                           const ExtractionConfig& config) const {
  if (document_) return document_->extract_file(path, mime_type, config);
  const std::string& native = path.native();
  DocumentExtractorInput input;
  input.kind = ExtractorInputKind::Uri;
  input.uri = decode_utf8_lossy(
      std::span(reinterpret_cast<const std::uint8_t*>(native.data()), native.size()));
  input.mime_type = std::string(mime_type);
  auto result = input_->extract(std::move(input), config);
  if (!result) return std::unexpected(std::move(result.error()));
  return internal_document_from_extracted(std::move(*result));
}

Result<void> validate_plugin_name(std::string_view name) {
  if (name.empty()) return std::unexpected(ExtractionError::validation("Plugin name cannot be empty"));
  std::size_t offset = 0;
  while (offset < name.size()) {
    const auto scalar = tamrel::utf8::decode_next(name, offset);
    if (scalar && u_isUWhiteSpace(static_cast<UChar32>(*scalar))) {
      return std::unexpected(ExtractionError::validation(
          fmt::format("Plugin name '{}' cannot contain whitespace", name)));
    }
  }
  return {};
}

Result<void> register_extractor(ExtractorRegistry& registry, RegisteredExtractor entry) {
  const std::string name(entry.name());
  const std::int32_t priority = entry.priority();
  std::vector<std::string> mime_types;
  for (const std::string_view mime_type : entry.supported_mime_types()) {
    mime_types.emplace_back(mime_type);
  }

  if (auto valid = validate_plugin_name(name); !valid) {
    emit_text(log::Level::Warn,
              fmt::format("Failed to validate document extractor name '{}': {}. Registration "
                          "aborted. Plugin names must be non-empty and contain only alphanumeric "
                          "characters, hyphens, and underscores.",
                          name, valid.error().to_string()));
    return valid;
  }
  if (auto initialized = entry.initialize(); !initialized) {
    emit_text(log::Level::Error,
              fmt::format("Failed to initialize document extractor '{}': {}. Extraction for MIME "
                          "types {} will be unavailable.",
                          name, initialized.error().to_string(), quoted_list(mime_types)));
    return initialized;
  }
  if (registry.by_name.contains(name)) {
    emit_text(log::Level::Debug,
              fmt::format("Document extractor '{}' is already registered. Removing old instance "
                          "and registering new one.",
                          name));
    if (auto removed = remove_extractor(registry, name); !removed) {
      // The new instance was initialised but will never be registered: release what it set up.
      (void)entry.shutdown();
      return removed;
    }
  }

  std::vector<ExtractorSlot> slots;
  slots.reserve(mime_types.size());
  for (const std::string& mime_type : mime_types) {
    auto& by_priority = registry.by_mime[mime_type];
    auto occupant = by_priority.find(priority);
    if (occupant == by_priority.end()) {
      by_priority.emplace(priority, entry);
    } else {
      const std::string old_name(occupant->second.name());
      occupant->second = entry;
      if (old_name != name) {
        emit_text(log::Level::Warn,
                  fmt::format("Document extractor '{0}' claims MIME type '{1}' at priority {2}, "
                              "the same (MIME type, priority) slot already held by extractor "
                              "'{3}'. Only one extractor can occupy a given slot; '{0}' now "
                              "shadows '{3}' for this MIME type. Register at a distinct priority "
                              "to keep both reachable.",
                              name, mime_type, priority, old_name));
        if (auto old_slots = registry.by_name.find(old_name);
            old_slots != registry.by_name.end()) {
          release_extractor_slot(old_slots->second, mime_type, priority);
          if (old_slots->second.empty()) registry.by_name.erase(old_slots);
        }
      }
    }
    slots.push_back(ExtractorSlot{mime_type, priority});
  }
  registry.by_name.insert_or_assign(name, std::move(slots));
  if (log::enabled(log::Level::Debug)) {
    emit_text(log::Level::Debug,
              fmt::format("Registered document extractor '{}' with priority {} for MIME types: {}",
                          name, priority, quoted_list(mime_types)));
  }
  return {};
}

Result<void> remove_extractor(ExtractorRegistry& registry, std::string_view name) {
  const auto found = registry.by_name.find(name);
  if (found == registry.by_name.end()) {
    if (log::enabled(log::Level::Debug)) {
      emit_text(log::Level::Debug,
                fmt::format("Document extractor '{}' not found in registry (already removed or "
                            "never registered)",
                            name));
    }
    return {};
  }
  const std::string owned_name = found->first;
  const std::vector<ExtractorSlot> slots = std::move(found->second);
  registry.by_name.erase(found);

  std::optional<RegisteredExtractor> removed;
  for (const ExtractorSlot& slot : slots) {
    const auto by_priority = registry.by_mime.find(slot.mime_type);
    if (by_priority == registry.by_mime.end()) continue;
    const auto entry = by_priority->second.find(slot.priority);
    if (entry != by_priority->second.end()) {
      if (!removed) removed.emplace(entry->second);
      by_priority->second.erase(entry);
    }
    if (by_priority->second.empty()) registry.by_mime.erase(by_priority);
  }
  if (!removed) return {};
  if (auto stopped = removed->shutdown(); !stopped) {
    emit_text(log::Level::Warn,
              fmt::format("Failed to shutdown document extractor '{}': {}. Resources may not have "
                          "been properly released.",
                          owned_name, stopped.error().to_string()));
    return stopped;
  }
  if (log::enabled(log::Level::Debug)) {
    emit_text(log::Level::Debug,
              fmt::format("Successfully removed and shut down document extractor '{}'",
                          owned_name));
  }
  return {};
}

Result<RegisteredExtractor> get_extractor(const ExtractorRegistry& registry,
                                          std::string_view mime_type) {
  if (const auto exact = registry.by_mime.find(mime_type);
      exact != registry.by_mime.end() && !exact->second.empty()) {
    return exact->second.rbegin()->second;
  }
  const RegisteredExtractor* best = nullptr;
  std::int32_t best_priority = 0;
  for (const auto& [pattern, by_priority] : registry.by_mime) {
    if (by_priority.empty() || !is_wildcard_for(pattern, mime_type)) continue;
    const RegisteredExtractor& top = by_priority.rbegin()->second;
    const std::int32_t priority = top.priority();
    if (best == nullptr || priority > best_priority) {
      best = &top;
      best_priority = priority;
    }
  }
  if (best == nullptr) {
    return std::unexpected(ExtractionError::unsupported_format(std::string(mime_type)));
  }
  return *best;
}

std::vector<RegisteredExtractor> lookup_extractors_for_mime(const ExtractorRegistry& registry,
                                                            const std::filesystem::path& path,
                                                            std::string_view mime_type) {
  std::vector<RegisteredExtractor> found;
  if (const auto exact = registry.by_mime.find(mime_type); exact != registry.by_mime.end()) {
    for (auto it = exact->second.rbegin(); it != exact->second.rend(); ++it) {
      if (it->second.can_handle(path, mime_type)) found.push_back(it->second);
    }
    if (!found.empty()) return found;
  }
  std::vector<std::pair<std::int32_t, const RegisteredExtractor*>> candidates;
  for (const auto& [pattern, by_priority] : registry.by_mime) {
    if (!is_wildcard_for(pattern, mime_type)) continue;
    for (auto it = by_priority.rbegin(); it != by_priority.rend(); ++it) {
      if (it->second.can_handle(path, mime_type)) {
        candidates.emplace_back(it->second.priority(), &it->second);
      }
    }
  }
  std::stable_sort(candidates.begin(), candidates.end(),
                   [](const auto& a, const auto& b) { return a.first > b.first; });
  found.reserve(candidates.size());
  for (const auto& candidate : candidates) found.push_back(*candidate.second);
  return found;
}

std::vector<std::string> list_extractor_names(const ExtractorRegistry& registry) {
  std::vector<std::string> names;
  names.reserve(registry.by_name.size());
  for (const auto& entry : registry.by_name) names.push_back(entry.first);
  return names;
}

std::optional<RegisteredExtractor> find_extractor_by_name(const ExtractorRegistry& registry,
                                                          std::string_view name) {
  const auto found = registry.by_name.find(name);
  if (found == registry.by_name.end() || found->second.empty()) return std::nullopt;
  const ExtractorSlot& slot = found->second.front();
  const auto by_priority = registry.by_mime.find(slot.mime_type);
  if (by_priority == registry.by_mime.end()) return std::nullopt;
  const auto entry = by_priority->second.find(slot.priority);
  if (entry == by_priority->second.end()) return std::nullopt;
  return entry->second;
}

void release_extractor_slot(std::vector<ExtractorSlot>& slots, std::string_view mime_type,
                            std::int32_t priority) {
  std::erase_if(slots, [&](const ExtractorSlot& slot) {
    return slot.priority == priority && slot.mime_type == mime_type;
  });
}

std::shared_ptr<SharedExtractorRegistry> global_extractor_registry() {
  // Never destroyed, so that no extraction still running at exit races a static destructor.
  static const auto* registry =
      new std::shared_ptr<SharedExtractorRegistry>(std::make_shared<SharedExtractorRegistry>());
  return *registry;
}

Result<std::shared_ptr<DocumentExtractor>> extractor_for_mime(std::string_view mime_type) {
  const auto shared = global_extractor_registry();
  std::shared_lock lock(shared->mutex);
  auto entry = get_extractor(shared->registry, mime_type);
  if (!entry) return std::unexpected(std::move(entry.error()));
  return std::make_shared<RegisteredExtractor>(std::move(*entry));
}

}  // namespace morvane
