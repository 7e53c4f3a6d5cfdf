#include "document_ingestion/source_probe.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <string_view>
#include <system_error>

#include "base/regular_file.h"
#include "logging/error_mapping.h"

namespace tamrel::document_ingestion {
namespace {

constexpr std::string_view kPdfSignature = "%PDF-";


std::unexpected<CommandError> file_failure(int error_number) {
  return std::unexpected(map_file_error(std::error_code(error_number, std::system_category())));
}

}  // namespace

Result<bool> probe_pdf_source(std::uint8_t format, const std::filesystem::path& source_path) {
  if (format != kPdfSourceFormat) return false;
  const auto opened = open_regular_file_for_reading(source_path);
  if (!opened) return std::unexpected(map_file_error(opened.error()));
  const UniqueFd& file = *opened;
  std::array<char, kPdfSignature.size()> head{};
  ssize_t count = -1;
  do {
    count = ::read(file.get(), head.data(), head.size());
  } while (count < 0 && errno == EINTR);
  if (count < 0) return file_failure(errno);
  return static_cast<std::size_t>(count) == head.size() &&
         std::string_view(head.data(), head.size()) == kPdfSignature;
}

Result<bool> probe_image_set_source(std::uint8_t format, const std::filesystem::path& source_path,
                                    const ImageSetManifestReader& read_manifest) {
  if (format != kImageSetSourceFormat) return false;
  if (auto manifest = read_manifest(source_path); !manifest)
    return std::unexpected(std::move(manifest.error()));
  return true;
}

}  // namespace tamrel::document_ingestion
