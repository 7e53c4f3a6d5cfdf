#include "morvane/core/path_resolver/path_resolver.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "base/utf8.h"
#include "morvane/core/io/file_bytes.h"
#include "morvane/text/text_decoding.h"

namespace morvane {
namespace {

namespace fs = std::filesystem;

constexpr std::array<std::string_view, 5> kSkippedPrefixes = {"http://", "https://", "ftp://",
                                                              "data:", "mailto:"};

struct ImageExtension {
  std::string_view extension;
  std::string_view format;
};
constexpr std::array<ImageExtension, 10> kImageExtensions = {{{"png", "png"},
                                                              {"jpg", "jpeg"},
                                                              {"jpeg", "jpeg"},
                                                              {"gif", "gif"},
                                                              {"webp", "webp"},
                                                              {"svg", "svg"},
                                                              {"bmp", "bmp"},
                                                              {"tif", "tiff"},
                                                              {"tiff", "tiff"},
                                                              {"avif", "avif"}}};

bool wants_images(const ExtractionConfig& config) {
  return (config.images && config.images->extract_images) || config.captioning.has_value() ||
         config.qr_codes.value_or(false);
}

std::optional<std::string_view> image_format(const fs::path& path) {
  const std::string extension = path.extension().native();
  if (extension.size() < 2 || !tamrel::utf8::is_valid(extension)) return std::nullopt;
  std::string lowered = extension.substr(1);
  std::transform(lowered.begin(), lowered.end(), lowered.begin(), [](char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  });
  for (const auto& entry : kImageExtensions) {
    if (entry.extension == lowered) return entry.format;
  }
  return std::nullopt;
}

// The reference's path relative to the document, or nothing for remote, data, absolute and drive
// references.
std::optional<std::string_view> relative_reference(std::string_view url) {
  url = tamrel::utf8::trim_white_space(url);
  for (const std::string_view prefix : kSkippedPrefixes) {
    if (url.starts_with(prefix)) return std::nullopt;
  }
  if (url.starts_with("file://")) {
    url.remove_prefix(7);
  } else if (url.starts_with("file:")) {
    url.remove_prefix(5);
  }
  if (url.starts_with('/')) return std::nullopt;
  const auto ascii_letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
  if (url.size() >= 2 && ascii_letter(url[0]) && url[1] == ':') return std::nullopt;
  return url;
}

// The base directory's components with "." dropped and ".." applied.
std::vector<fs::path> normalized_components(const fs::path& directory) {
  std::vector<fs::path> components;
  for (const auto& component : directory) {
    if (component.empty() || component == ".") continue;
    if (component == "..") {
      if (!components.empty()) components.pop_back();
      continue;
    }
    components.push_back(component);
  }
  return components;
}

// The reference walked from the base components; nothing when a ".." would leave the base.
std::optional<fs::path> resolve_lexically(const std::vector<fs::path>& base,
                                          std::string_view reference) {
  std::vector<fs::path> components = base;
  std::size_t start = 0;
  while (start <= reference.size()) {
    const std::size_t slash = reference.find('/', start);
    const std::size_t end = slash == std::string_view::npos ? reference.size() : slash;
    const std::string_view component = reference.substr(start, end - start);
    if (component == "..") {
      if (components.size() <= base.size()) return std::nullopt;
      components.pop_back();
    } else if (!component.empty() && component != ".") {
      components.emplace_back(std::string(component));
    }
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }
  fs::path resolved;
  for (const auto& component : components) resolved /= component;
  return resolved;
}

bool lies_inside(const fs::path& path, const fs::path& directory) {
  auto inner = path.begin();
  for (auto outer = directory.begin(); outer != directory.end(); ++outer, ++inner) {
    if (inner == path.end() || *inner != *outer) return false;
  }
  return true;
}

std::string path_text(const fs::path& path) {
  const std::string& native = path.native();
  return decode_utf8_lossy(
      std::span(reinterpret_cast<const std::uint8_t*>(native.data()), native.size()));
}

// What opening a referenced file gave: its bytes, or nothing when it is no regular file of at
// most kMaxLocalImageBytes (or cannot be read); `over_budget` when it is one but larger than the
// bytes the document may still take, in which case it was not read.
struct ImageFile {
  std::shared_ptr<const FileBytes> bytes;
  bool over_budget = false;
};

// Opens the file once without waiting on a FIFO (only a regular file opens), checks its size, and
// reads at most one byte past the limit.
ImageFile read_image_file(const fs::path& canonical, std::uint64_t budget) {
  ImageFile file;
  const auto opened = open_read_only_file(canonical);
  if (!opened) return file;
  const int fd = opened->get();
  struct stat status {};
  if (::fstat(fd, &status) == 0 &&
      static_cast<std::uint64_t>(status.st_size) <= kMaxLocalImageBytes) {
    const auto size = static_cast<std::uint64_t>(status.st_size);
    if (size > budget) {
      file.over_budget = true;
    } else if (auto bytes = read_at_most(fd, size, kMaxLocalImageBytes);
               bytes && bytes->size() <= kMaxLocalImageBytes) {
      file.bytes = std::make_shared<const FileBytes>(std::move(*bytes));
    }
  }
  return file;
}

}  // namespace

Result<InternalDocument> extract_file_with_base_dir(const DocumentExtractor& extractor,
                                                    const std::filesystem::path& path,
                                                    std::string_view mime_type,
                                                    const ExtractionConfig& config) {
  auto bytes = load_file_bytes(path, max_file_bytes(config));
  if (!bytes) return std::unexpected(std::move(bytes.error()));
  auto document = extractor.extract_bytes(*bytes, mime_type, config);
  if (!document) return document;
  bytes->clear();
  bytes->shrink_to_fit();
  // A bare file name has the empty directory, which cannot be canonicalised: nothing resolves.
  resolve_local_references(*document, path.parent_path(), config);
  return document;
}

void resolve_local_references(InternalDocument& document, const std::filesystem::path& base_dir,
                              const ExtractionConfig& config) {
  if (!wants_images(config)) return;
  const SecurityLimits limits = config.security_limits.value_or(SecurityLimits{});
  std::error_code error;
  const fs::path canonical_base = fs::canonical(base_dir, error);
  const bool base_usable = !error;
  const std::vector<fs::path> base = normalized_components(base_dir);

  auto next_index = static_cast<std::uint32_t>(document.images.size());
  std::map<fs::path, std::shared_ptr<const FileBytes>> files;
  std::uint64_t appended = 0;
  std::uint64_t total_bytes = 0;
  const std::vector<ExtractedUri>& uris = document.uris;
  for (std::size_t i = 0; i < uris.size(); ++i) {
    if (uris[i].kind != UriKind::Image) continue;
    const auto reference = relative_reference(uris[i].url);
    if (!reference) continue;
    const auto resolved = resolve_lexically(base, *reference);
    if (!resolved || !base_usable) continue;
    const auto format = image_format(*resolved);
    if (!format) continue;
    const fs::path canonical = fs::canonical(*resolved, error);
    if (error || !lies_inside(canonical, canonical_base)) continue;

    const std::uint64_t budget = limits.max_archive_size - std::min(total_bytes, limits.max_archive_size);
    bool stop = appended >= limits.max_files_in_archive;
    const auto cached = files.find(canonical);
    std::shared_ptr<const FileBytes> bytes;
    if (!stop && cached != files.end()) {
      bytes = cached->second;
      stop = bytes && bytes->size() > budget;
    } else if (!stop) {
      ImageFile file = read_image_file(canonical, budget);
      stop = file.over_budget;
      if (!stop) files.emplace(canonical, file.bytes);
      bytes = std::move(file.bytes);
    }
    if (stop) {
      const auto not_read = std::count_if(uris.begin() + static_cast<std::ptrdiff_t>(i), uris.end(),
                                          [](const ExtractedUri& uri) {
                                            return uri.kind == UriKind::Image;
                                          });
      document.processing_warnings.push_back(ProcessingWarning{
          "images",
          fmt::format("Local image references were read up to the limit of {} images or {} bytes "
                      "per document; {} further references were not read",
                      limits.max_files_in_archive, limits.max_archive_size, not_read)});
      return;
    }
    if (!bytes) continue;
    ExtractedImage image;
    image.data = *bytes;
    image.format = std::string(*format);
    image.image_index = next_index++;
    image.source_path = path_text(*resolved);
    document.images.push_back(std::move(image));
    ++appended;
    total_bytes += bytes->size();
  }
}

}  // namespace morvane
