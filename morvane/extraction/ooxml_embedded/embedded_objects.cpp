#include "morvane/extraction/ooxml_embedded/embedded_objects.h"

#include <cstring>
#include <limits>

#include <fmt/format.h>

#include "morvane/core/extractor/extract.h"
#include "morvane/core/mime/extension_guesser.h"
#include "morvane/core/mime/mime_detection.h"
#include "morvane/core/zip/zip_archive.h"
#include "morvane/extraction/office/office_package.h"
#include "morvane/types/extracted_document.h"

namespace morvane {
namespace {

constexpr std::uint64_t kDefaultFileCount = 10'000;
constexpr std::uint64_t kDefaultFileCap = 524'288'000;

std::optional<std::string> type_from_extension(std::string_view relative_name) {
  const std::size_t slash = relative_name.rfind('/');
  const std::string_view last =
      slash == std::string_view::npos ? relative_name : relative_name.substr(slash + 1);
  const std::size_t dot = last.rfind('.');
  if (dot == std::string_view::npos) return std::nullopt;
  const auto guessed = guess_mime_from_extension(last.substr(dot + 1));
  if (!guessed) return std::nullopt;
  return std::string(*guessed);
}

}  // namespace

EmbeddedObjects extract_embedded_objects(std::span<const std::uint8_t> package,
                                         std::string_view prefix, std::string_view label,
                                         const ExtractionConfig& config) {
  EmbeddedObjects result;
  const std::string source = fmt::format("{}_embedded_objects", label);
  const auto warn = [&](std::string message) {
    result.warnings.push_back(ProcessingWarning{source, std::move(message)});
  };
  auto archive = ZipArchive::open_memory(package);
  if (!archive) return result;

  std::vector<std::string> names;
  const std::uint64_t count = archive->entry_count();
  for (std::uint64_t index = 0; index < count; ++index) {
    if (auto name = zip_entry_name_under_prefix(*archive, prefix, index)) {
      names.push_back(std::move(*name));
    }
  }
  if (names.empty()) return result;

  const std::uint64_t file_limit =
      config.security_limits ? config.security_limits->max_files_in_archive : kDefaultFileCount;
  if (names.size() > file_limit) {
    warn(fmt::format("Skipped {} embedded object(s) under '{}': max_files_in_archive ({}) reached",
                     names.size() - file_limit, prefix, file_limit));
    names.resize(static_cast<std::size_t>(file_limit));
  }
  if (config.max_archive_depth == 0) {
    warn(fmt::format("Skipped {} embedded object(s) under '{}': max_archive_depth reached",
                     names.size(), prefix));
    return result;
  }
  ExtractionConfig nested = config;
  nested.max_archive_depth = config.max_archive_depth - 1;
  const std::uint64_t cap = config.max_embedded_file_bytes
                                ? *config.max_embedded_file_bytes
                                : (config.security_limits ? config.security_limits->max_archive_size
                                                          : kDefaultFileCap);
  const std::uint64_t read_limit = cap == std::numeric_limits<std::uint64_t>::max() ? cap : cap + 1;

  for (const std::string& name : names) {
    const std::string relative = name.substr(prefix.size());
    const auto index = archive->locate(name);
    if (!index) continue;
    auto bytes = archive->read(*index, read_limit);
    if (!bytes) {
      if (bytes.error().kind == ZipReadError::Kind::ReadFailed) {
        warn(fmt::format("Failed to read embedded file '{}'", relative));
      }
      continue;
    }
    if (bytes->empty()) continue;
    if (bytes->size() > cap) {
      warn(fmt::format("Skipped embedded file '{}': size {} bytes exceeds cap {} bytes", relative,
                       bytes->size(), cap));
      continue;
    }
    static constexpr std::uint8_t kOleSignature[4] = {0xD0, 0xCF, 0x11, 0xE0};
    const bool ole = bytes->size() >= 4 && std::memcmp(bytes->data(), kOleSignature, 4) == 0;
    std::string mime_type;
    std::vector<std::uint8_t> payload;
    std::string_view failure_text;
    if (ole) {
      auto detection = detect_ole_compound_mime(*bytes);
      if (!detection) {
        warn(fmt::format("Skipped OLE compound file '{}': format identification not supported",
                         relative));
        continue;
      }
      mime_type = std::move(detection->mime_type);
      payload = std::move(detection->bytes);
      failure_text = "Failed to extract embedded OLE object '{}': {}";
    } else {
      auto detected = detect_zip_container_mime(std::span<const std::uint8_t>(*bytes));
      std::optional<std::string> type =
          detected ? std::optional<std::string>(std::move(*detected)) : type_from_extension(relative);
      if (!type || *type == "application/octet-stream") {
        warn(fmt::format("Skipped embedded file '{}': MIME type could not be determined", relative));
        continue;
      }
      mime_type = std::move(*type);
      payload = std::move(*bytes);
      failure_text = "Failed to extract embedded '{}': {}";
    }
    auto document = extract_bytes_nested(payload, mime_type, nested);
    if (!document) {
      warn(fmt::format(fmt::runtime(failure_text), relative, document.error().to_string()));
      continue;
    }
    result.entries.push_back(ArchiveEntry{relative, std::move(mime_type), std::move(*document)});
  }
  return result;
}

}  // namespace morvane
