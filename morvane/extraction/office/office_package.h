// Small stateless helpers shared by the Office readers: the plain-text form of a table, the
// identification of an OLE compound file by its root streams (unwrapping an Office package held
// in a "Package" stream), package paths resolved relative to a folder, image formats named from
// their first bytes, values taken out of the metadata's additional map, and the processing
// warnings the readers record.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/json/value.h"
#include "morvane/types/internal_document.h"
#include "morvane/types/shared_records.h"

namespace morvane {

// Rows as lines, cells separated by tabs, each row ended by "\n"; no rows give "".
std::string rows_to_tab_text(const std::vector<std::vector<std::string>>& rows);

struct OleDetection {
  std::vector<std::uint8_t> bytes;
  std::string mime_type;
};

// A "Package" stream at the root decides alone: its bytes and their ZIP container type, or
// nothing when it is empty, unreadable or untyped. Otherwise the first of "WordDocument",
// "PowerPoint Document", "Workbook" and "Book" present names the type of a copy of the input.
std::optional<OleDetection> detect_ole_compound_mime(std::span<const std::uint8_t> bytes);

enum class PackagePathError : std::uint8_t { EscapesRoot, ContainsNul, AbsolutePrefix, EmptyResult };

// `target` resolved against the package folder `base_dir` ("/" targets from the package root).
std::expected<std::string, PackagePathError> resolve_package_relative_path(
    std::string_view base_dir, std::string_view target);

// "png", "jpeg", "gif", "bmp", "tiff", "webp", "svg", "wmf", "emf" or "unknown".
std::string_view detect_image_format(std::span<const std::uint8_t> bytes);

std::optional<std::string> take_metadata_text(std::optional<tamrel::json::Value> value);
std::optional<std::vector<std::string>> take_metadata_text_list(
    std::optional<tamrel::json::Value> value);
std::optional<std::vector<std::string>> take_metadata_comma_list(
    std::optional<tamrel::json::Value> value);

ProcessingWarning new_processing_warning(std::string_view source, std::string_view message);
void push_processing_warning(InternalDocument& document, ProcessingWarning warning);

}  // namespace morvane
