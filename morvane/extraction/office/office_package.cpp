#include "morvane/extraction/office/office_package.h"

#include <cstring>

#include "base/utf8.h"
#include "morvane/core/mime/mime_detection.h"
#include "morvane/core/ole/compound_file.h"

namespace morvane {

std::string rows_to_tab_text(const std::vector<std::vector<std::string>>& rows) {
  std::string out;
  if (rows.empty()) return out;
  std::size_t size = 0;
  for (const auto& row : rows) {
    for (const auto& cell : row) size += cell.size() + 1;
  }
  out.reserve(size + rows.size());
  for (const auto& row : rows) {
    for (std::size_t i = 0; i < row.size(); ++i) {
      if (i > 0) out.push_back('\t');
      out += row[i];
    }
    out.push_back('\n');
  }
  return out;
}

std::optional<OleDetection> detect_ole_compound_mime(std::span<const std::uint8_t> bytes) {
  const auto file = CompoundFile::open(bytes);
  if (!file) return std::nullopt;
  const auto present = [&](std::string_view name) -> std::expected<bool, std::string> {
    auto index = file->find_child(0, name);
    if (!index) return std::unexpected(index.error());
    return *index != kNoCompoundEntry;
  };
  const auto package = file->find_child(0, "Package");
  if (!package) return std::nullopt;
  if (*package != kNoCompoundEntry) {
    auto stream = file->read_stream(*package);
    if (!stream || stream->empty()) return std::nullopt;
    auto type = detect_zip_container_mime(std::span<const std::uint8_t>(*stream));
    if (!type) return std::nullopt;
    return OleDetection{std::move(*stream), std::move(*type)};
  }
  static constexpr std::pair<std::string_view, std::string_view> kStreams[] = {
      {"WordDocument", "application/msword"},
      {"PowerPoint Document", "application/vnd.ms-powerpoint"},
      {"Workbook", "application/vnd.ms-excel"},
      {"Book", "application/vnd.ms-excel"},
  };
  for (const auto& [name, mime_type] : kStreams) {
    const auto found = present(name);
    if (!found) return std::nullopt;
    if (*found) {
      return OleDetection{std::vector<std::uint8_t>(bytes.begin(), bytes.end()),
                          std::string(mime_type)};
    }
  }
  return std::nullopt;
}

namespace {

// Pushes the segments of `path` onto `kept`; false when a ".." has nothing to remove.
bool push_segments(std::vector<std::string_view>& kept, std::string_view path) {
  while (true) {
    const std::size_t slash = path.find('/');
    const std::string_view segment = path.substr(0, slash);
    if (segment == "..") {
      if (kept.empty()) return false;
      kept.pop_back();
    } else if (!segment.empty() && segment != ".") {
      kept.push_back(segment);
    }
    if (slash == std::string_view::npos) return true;
    path.remove_prefix(slash + 1);
  }
}

bool is_ascii_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

}  // namespace

std::expected<std::string, PackagePathError> resolve_package_relative_path(
    std::string_view base_dir, std::string_view target) {
  if (target.find('\0') != std::string_view::npos) {
    return std::unexpected(PackagePathError::ContainsNul);
  }
  std::string copy(target);
  for (char& c : copy) {
    if (c == '\\') c = '/';
  }
  if (copy.size() >= 2 && ((copy[0] == '/' && copy[1] == '/') ||
                           (is_ascii_letter(copy[0]) && copy[1] == ':'))) {
    return std::unexpected(PackagePathError::AbsolutePrefix);
  }
  std::vector<std::string_view> kept;
  std::string_view rest(copy);
  if (rest.starts_with('/')) {
    rest.remove_prefix(1);
  } else if (!push_segments(kept, base_dir)) {
    return std::unexpected(PackagePathError::EscapesRoot);
  }
  if (!push_segments(kept, rest)) return std::unexpected(PackagePathError::EscapesRoot);
  if (kept.empty()) return std::unexpected(PackagePathError::EmptyResult);
  std::string out;
  for (const auto segment : kept) {
    if (!out.empty()) out.push_back('/');
    out.append(segment);
  }
  return out;
}

std::string_view detect_image_format(std::span<const std::uint8_t> b) {
  const std::size_t n = b.size();
  const auto starts = [&](std::string_view prefix, std::size_t at = 0) {
    return n >= at + prefix.size() && std::memcmp(b.data() + at, prefix.data(), prefix.size()) == 0;
  };
  if (n < 3) return n == 2 && starts("BM") ? "bmp" : "unknown";
  if (starts("\xFF\xD8\xFF")) return "jpeg";
  if (starts("\x89PNG")) return "png";
  if (starts("GIF")) return "gif";
  if (starts("BM")) return "bmp";
  if (starts("<svg")) return "svg";
  if (starts("<?xml")) return "svg";
  if (starts(std::string_view("II*\0", 4)) || starts(std::string_view("MM\0*", 4))) return "tiff";
  if (n >= 12 && starts("RIFF") && starts("WEBP", 8)) return "webp";
  if (starts("\xD7\xCD\xC6\x9A")) return "wmf";
  if (n >= 44 && starts(std::string_view("\x01\0\0\0", 4)) && starts(" EMF", 40)) return "emf";
  return "unknown";
}

std::optional<std::string> take_metadata_text(std::optional<tamrel::json::Value> value) {
  if (!value || !value->is_string()) return std::nullopt;
  return std::move(value->as_string());
}

std::optional<std::vector<std::string>> take_metadata_text_list(
    std::optional<tamrel::json::Value> value) {
  if (!value || !value->is_array()) return std::nullopt;
  std::vector<std::string> texts;
  for (const auto& member : value->as_array()) {
    if (member.is_string()) texts.push_back(member.as_string());
  }
  return texts;
}

std::optional<std::vector<std::string>> take_metadata_comma_list(
    std::optional<tamrel::json::Value> value) {
  if (!value || !value->is_string()) return std::nullopt;
  std::vector<std::string> pieces;
  std::string_view text = value->as_string();
  while (true) {
    const std::size_t comma = text.find(',');
    const std::string_view piece = tamrel::utf8::trim_white_space(text.substr(0, comma));
    if (!piece.empty()) pieces.emplace_back(piece);
    if (comma == std::string_view::npos) break;
    text.remove_prefix(comma + 1);
  }
  return pieces;
}

ProcessingWarning new_processing_warning(std::string_view source, std::string_view message) {
  return ProcessingWarning{std::string(source), std::string(message)};
}

void push_processing_warning(InternalDocument& document, ProcessingWarning warning) {
  document.processing_warnings.push_back(std::move(warning));
}

}  // namespace morvane
