// Local image references of markup documents: when a Markdown, Djot, Org, reStructuredText,
// LaTeX or Typst document is extracted from a file, the pictures it refers to by relative paths
// are read from the file's directory and added to the document's images.
//
// Only regular files inside the document's directory (after resolving symbolic links), of at
// most 50 MiB and with an image extension, are read; nothing here fails. The work is bounded:
// each distinct file is read once (repeats reuse its bytes), and reading stops after
// `security_limits.max_files_in_archive` images or `security_limits.max_archive_size` bytes in
// total, with one "images" warning saying how many references were not read.
//
// Runs within one extraction on its thread; file reads block it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string_view>

#include "morvane/core/config/extraction_config.h"
#include "morvane/core/error/extraction_error.h"
#include "morvane/plugins/extractor.h"
#include "morvane/types/internal_document.h"

namespace morvane {

// The largest referenced file that is read (a file of exactly this size is).
inline constexpr std::uint64_t kMaxLocalImageBytes = 52'428'800;

// The file through load_file_bytes, then `extractor.extract_bytes`, then, when the path has a
// directory part, resolve_local_references against that directory.
Result<InternalDocument> extract_file_with_base_dir(const DocumentExtractor& extractor,
                                                    const std::filesystem::path& path,
                                                    std::string_view mime_type,
                                                    const ExtractionConfig& config);

// Appends the images that the document's image links name, when the configuration asks for
// images (an `images` section extracting them, a `captioning` section, or `qr_codes` true).
void resolve_local_references(InternalDocument& document, const std::filesystem::path& base_dir,
                              const ExtractionConfig& config);

}  // namespace morvane
