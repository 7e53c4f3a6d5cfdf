// libFuzzer target over the ZIP reader: archive validation under small limits, then bounded
// reads of the first entries and of a named part. A read never yields more than the entry
// declares nor more than its limit.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>

#include "morvane/core/zip/zip_archive.h"

namespace {
void require(bool condition) {
  if (!condition) __builtin_trap();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto archive = morvane::ZipArchive::open_memory(std::span<const std::uint8_t>(data, size));
  if (!archive) return 0;
  morvane::SecurityLimits limits;
  limits.max_archive_size = 1 << 20;
  limits.max_files_in_archive = 64;
  if (!morvane::validate_archive_limits(limits, *archive)) return 0;
  const std::uint64_t count = std::min<std::uint64_t>(archive->entry_count(), 64);
  for (std::uint64_t index = 0; index < count; ++index) {
    const auto info = archive->entry_info(index);
    if (!info) continue;
    const auto bytes = archive->read(index, 1 << 16);
    if (bytes) require(bytes->size() <= std::min<std::uint64_t>(info->size, 1 << 16));
    (void)morvane::zip_entry_name_under_prefix(*archive, "word/", index);
  }
  (void)morvane::read_package_part(*archive, "docProps/core.xml", "core.xml");
  return 0;
}
