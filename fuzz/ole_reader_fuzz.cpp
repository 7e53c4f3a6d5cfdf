// libFuzzer target over the compound-file reader: open, look up every entry's name from the
// root (the "Package" stream the typing step reads among them) and read every stream. A stream
// never yields more than its declared size; damaged chains and directories end reading with an
// error, never a hang.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>

#include "morvane/core/ole/compound_file.h"

namespace {
void require(bool condition) {
  if (!condition) __builtin_trap();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  const auto file = morvane::CompoundFile::open(bytes);
  if (!file) return 0;
  if (const auto package = file->find_child(0, "Package");
      package && *package != morvane::kNoCompoundEntry) {
    (void)file->read_stream(*package);
  }
  const auto& entries = file->entries();
  const std::size_t count = std::min<std::size_t>(entries.size(), 256);
  for (std::uint32_t i = 0; i < count; ++i) {
    (void)file->find_child(0, entries[i].name);
    const auto stream = file->read_stream(i);
    if (stream) require(stream->size() == entries[i].size && stream->size() <= size);
  }
  return 0;
}
