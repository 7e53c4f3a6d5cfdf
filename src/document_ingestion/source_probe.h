// Source probes: before a stored document is read for generation, the ingestion run asks the
// document adapter chosen by the saved source format code whether the managed source file
// really holds that format. These are the probes of the PDF adapter (format 0) and the ordered
// image-set adapter (format 14). Each answers true (go on), false (the run stops with
// "document_source_format_mismatch") or an error record (the run stops with it); a probe asked
// about another format answers false without touching the file. Any thread.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>

#include "base/command_error.h"

namespace tamrel::document_ingestion {

inline constexpr std::uint8_t kPdfSourceFormat = 0;
inline constexpr std::uint8_t kImageSetSourceFormat = 14;

// Reads and parses an image set's stored manifest file; only success or failure matters here,
// the parsed manifest is discarded.
using ImageSetManifestReader =
    std::function<Result<void>(const std::filesystem::path& manifest_path)>;

// True when one read of at most 5 bytes returns exactly "%PDF-"; a shorter file or other bytes
// answer false. A file that cannot be opened or read answers the file error record.
Result<bool> probe_pdf_source(std::uint8_t format, const std::filesystem::path& source_path);

// True when `read_manifest` reads and parses the manifest at `source_path`; its error otherwise.
Result<bool> probe_image_set_source(std::uint8_t format, const std::filesystem::path& source_path,
                                    const ImageSetManifestReader& read_manifest);

}  // namespace tamrel::document_ingestion
