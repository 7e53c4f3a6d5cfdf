// Builders of small container files for the MIME tests: ZIP archives with stored entries (whose
// end record tests can then damage on purpose) and compound files of the legacy Office kind.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace morvane::testing {

inline void put_u16(std::string& out, std::uint16_t value) {
  out.push_back(static_cast<char>(value & 0xFF));
  out.push_back(static_cast<char>(value >> 8));
}

inline void put_u32(std::string& out, std::uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<char>((value >> shift) & 0xFF));
}

inline void set_u16(std::string& bytes, std::size_t at, std::uint16_t value) {
  bytes[at] = static_cast<char>(value & 0xFF);
  bytes[at + 1] = static_cast<char>(value >> 8);
}

inline void set_u32(std::string& bytes, std::size_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

// CRC-32 (the ZIP polynomial), so that the archives also satisfy libzip.
inline std::uint32_t crc32(std::string_view data) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (const char c : data) {
    crc ^= static_cast<std::uint8_t>(c);
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

struct ZipArchiveBytes {
  std::string bytes;
  std::size_t end_record = 0;  // offset of the end-of-central-directory record
  std::size_t central_directory = 0;
};

// A ZIP archive of stored entries, in the given order, with an optional archive comment.
inline ZipArchiveBytes build_zip(const std::vector<std::pair<std::string, std::string>>& entries,
                                 std::string_view comment = {}) {
  ZipArchiveBytes zip;
  std::string central;
  for (const auto& [name, data] : entries) {
    const auto offset = static_cast<std::uint32_t>(zip.bytes.size());
    const std::uint32_t crc = crc32(data);
    std::string& out = zip.bytes;
    put_u32(out, 0x04034b50);
    put_u16(out, 20);  // version needed
    put_u16(out, 0);   // flags
    put_u16(out, 0);   // stored
    put_u16(out, 0);   // time
    put_u16(out, 0x21);  // date
    put_u32(out, crc);
    put_u32(out, static_cast<std::uint32_t>(data.size()));
    put_u32(out, static_cast<std::uint32_t>(data.size()));
    put_u16(out, static_cast<std::uint16_t>(name.size()));
    put_u16(out, 0);
    out += name;
    out += data;

    put_u32(central, 0x02014b50);
    put_u16(central, 20);  // version made by
    put_u16(central, 20);  // version needed
    put_u16(central, 0);
    put_u16(central, 0);
    put_u16(central, 0);
    put_u16(central, 0x21);
    put_u32(central, crc);
    put_u32(central, static_cast<std::uint32_t>(data.size()));
    put_u32(central, static_cast<std::uint32_t>(data.size()));
    put_u16(central, static_cast<std::uint16_t>(name.size()));
    put_u16(central, 0);  // extra
    put_u16(central, 0);  // comment
    put_u16(central, 0);  // disk
    put_u16(central, 0);  // internal attributes
    put_u32(central, 0);  // external attributes
    put_u32(central, offset);
    central += name;
  }
  zip.central_directory = zip.bytes.size();
  zip.bytes += central;
  zip.end_record = zip.bytes.size();
  std::string& out = zip.bytes;
  put_u32(out, 0x06054b50);
  put_u16(out, 0);
  put_u16(out, 0);
  put_u16(out, static_cast<std::uint16_t>(entries.size()));
  put_u16(out, static_cast<std::uint16_t>(entries.size()));
  put_u32(out, static_cast<std::uint32_t>(central.size()));
  put_u32(out, static_cast<std::uint32_t>(zip.central_directory));
  put_u16(out, static_cast<std::uint16_t>(comment.size()));
  out += comment;
  return zip;
}

// Offsets of the end record's fields.
struct EndRecordField {
  static constexpr std::size_t kThisDisk = 4;
  static constexpr std::size_t kDirectoryDisk = 6;
  static constexpr std::size_t kEntriesHere = 8;
  static constexpr std::size_t kEntriesTotal = 10;
  static constexpr std::size_t kDirectorySize = 12;
  static constexpr std::size_t kDirectoryOffset = 16;
};

// A compound file with 512-byte sectors: header, one allocation-table sector (sector 0) and one
// directory sector (sector 1) holding a root storage and up to three more entries. `root_children`
// are streams linked under the root; `nested` (if not empty) is a storage under the root whose
// one child is the stream named by `nested_child`.
inline std::string build_compound_file(const std::vector<std::string>& root_children,
                                       std::string_view nested = {},
                                       std::string_view nested_child = {},
                                       std::uint32_t directory_sector = 1) {
  constexpr std::uint32_t kNone = 0xFFFFFFFF;
  std::string file;
  file += std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
  file += std::string(16, '\0');  // class id
  put_u16(file, 0x3E);           // minor version
  put_u16(file, 3);              // major version
  put_u16(file, 0xFFFE);         // byte order
  put_u16(file, 9);              // sector shift
  put_u16(file, 6);              // mini sector shift
  file += std::string(6, '\0');
  put_u32(file, 0);  // directory sectors (version 3)
  put_u32(file, 1);  // allocation-table sectors
  put_u32(file, directory_sector);
  put_u32(file, 0);  // transaction
  put_u32(file, 4096);
  put_u32(file, 0xFFFFFFFE);  // mini table
  put_u32(file, 0);
  put_u32(file, 0xFFFFFFFE);  // DIFAT chain
  put_u32(file, 0);
  put_u32(file, 0);  // the allocation table is sector 0
  while (file.size() < 512) put_u32(file, kNone);

  // Sector 0: the allocation table. Sector 0 is itself, sector 1 ends the directory chain.
  std::string fat;
  put_u32(fat, 0xFFFFFFFD);
  put_u32(fat, 0xFFFFFFFE);
  while (fat.size() < 512) put_u32(fat, kNone);
  file += fat;

  struct Entry {
    std::string name;
    std::uint8_t type;
    std::uint32_t left = kNone, right = kNone, child = kNone;
  };
  std::vector<Entry> entries = {{"Root Entry", 5}};
  std::vector<std::uint32_t> under_root;
  for (const auto& name : root_children) {
    under_root.push_back(static_cast<std::uint32_t>(entries.size()));
    entries.push_back({name, 2});
  }
  if (!nested.empty()) {
    const auto storage = static_cast<std::uint32_t>(entries.size());
    under_root.push_back(storage);
    entries.push_back({std::string(nested), 1});
    entries[storage].child = static_cast<std::uint32_t>(entries.size());
    entries.push_back({std::string(nested_child), 2});
  }
  // Link the root's children as a right-leaning chain.
  if (!under_root.empty()) entries[0].child = under_root[0];
  for (std::size_t i = 0; i + 1 < under_root.size(); ++i) {
    entries[under_root[i]].right = under_root[i + 1];
  }
  std::string directory;
  for (const auto& entry : entries) {
    std::string record;
    for (const char c : entry.name) put_u16(record, static_cast<std::uint8_t>(c));
    put_u16(record, 0);
    const auto name_bytes = static_cast<std::uint16_t>(record.size());
    record.resize(64, '\0');
    put_u16(record, name_bytes);
    record.push_back(static_cast<char>(entry.type));
    record.push_back(1);  // black
    put_u32(record, entry.left);
    put_u32(record, entry.right);
    put_u32(record, entry.child);
    record.resize(128, '\0');
    directory += record;
  }
  directory.resize(512, '\0');
  file += directory;
  return file;
}

// A version-3 compound file holding `streams` at its root (linked as a chain of right siblings):
// streams under 4,096 bytes in the mini stream, larger ones in regular sectors, the allocation
// table in the header's DIFAT (at most 109 sectors).
inline std::string build_compound_streams(
    const std::vector<std::pair<std::string, std::string>>& streams) {
  constexpr std::uint32_t kSector = 512, kMini = 64, kCutoff = 4096;
  constexpr std::uint32_t kFree = 0xFFFFFFFF, kEnd = 0xFFFFFFFE, kFatSector = 0xFFFFFFFD;
  const auto sectors_for = [](std::size_t size, std::size_t unit) {
    return static_cast<std::uint32_t>((size + unit - 1) / unit);
  };
  std::string mini_stream;
  std::vector<std::uint32_t> mini_fat;
  std::vector<std::uint32_t> starts(streams.size(), kEnd);
  for (std::size_t i = 0; i < streams.size(); ++i) {
    const std::string& data = streams[i].second;
    if (data.empty() || data.size() >= kCutoff) continue;
    const auto first = static_cast<std::uint32_t>(mini_stream.size() / kMini);
    const std::uint32_t count = sectors_for(data.size(), kMini);
    starts[i] = first;
    for (std::uint32_t k = 0; k < count; ++k) mini_fat.push_back(k + 1 < count ? first + k + 1 : kEnd);
    mini_stream += data;
    mini_stream.resize(static_cast<std::size_t>(first + count) * kMini, '\0');
  }
  const std::uint32_t dir_sectors = sectors_for((1 + streams.size()) * 128, kSector);
  const std::uint32_t minifat_sectors = sectors_for(mini_fat.size() * 4, kSector);
  const std::uint32_t ministream_sectors = sectors_for(mini_stream.size(), kSector);
  std::uint32_t big_sectors = 0;
  for (const auto& [name, data] : streams) {
    if (data.size() >= kCutoff) big_sectors += sectors_for(data.size(), kSector);
  }
  const std::uint32_t content = dir_sectors + minifat_sectors + ministream_sectors + big_sectors;
  std::uint32_t fat_sectors = 1;
  while (fat_sectors * (kSector / 4) < content + fat_sectors) ++fat_sectors;
  std::vector<std::uint32_t> fat(fat_sectors, kFatSector);
  const auto run = [&fat](std::uint32_t count) {
    const auto first = static_cast<std::uint32_t>(fat.size());
    for (std::uint32_t k = 0; k < count; ++k) fat.push_back(k + 1 < count ? first + k + 1 : kEnd);
    return count > 0 ? first : kEnd;
  };
  const std::uint32_t dir_start = run(dir_sectors);
  const std::uint32_t minifat_start = run(minifat_sectors);
  const std::uint32_t ministream_start = run(ministream_sectors);
  for (std::size_t i = 0; i < streams.size(); ++i) {
    if (streams[i].second.size() >= kCutoff) starts[i] = run(sectors_for(streams[i].second.size(), kSector));
  }
  fat.resize(static_cast<std::size_t>(fat_sectors) * (kSector / 4), kFree);

  std::string file("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
  file += std::string(16, '\0');
  put_u16(file, 0x3E);
  put_u16(file, 3);
  put_u16(file, 0xFFFE);
  put_u16(file, 9);
  put_u16(file, 6);
  file += std::string(6, '\0');
  put_u32(file, 0);
  put_u32(file, fat_sectors);
  put_u32(file, dir_start);
  put_u32(file, 0);
  put_u32(file, kCutoff);
  put_u32(file, minifat_sectors > 0 ? minifat_start : kEnd);
  put_u32(file, minifat_sectors);
  put_u32(file, kEnd);
  put_u32(file, 0);
  for (std::uint32_t i = 0; i < 109; ++i) put_u32(file, i < fat_sectors ? i : kFree);
  for (const std::uint32_t value : fat) put_u32(file, value);

  const auto entry = [](std::string& out, std::string_view name, std::uint8_t type,
                        std::uint32_t start, std::uint32_t size, std::uint32_t child,
                        std::uint32_t right) {
    std::string record;
    for (const char c : name) put_u16(record, static_cast<std::uint8_t>(c));
    put_u16(record, 0);
    const auto name_bytes = static_cast<std::uint16_t>(record.size());
    record.resize(64, '\0');
    put_u16(record, name_bytes);
    record.push_back(static_cast<char>(type));
    record.push_back(1);
    put_u32(record, 0xFFFFFFFF);
    put_u32(record, right);
    put_u32(record, child);
    record.resize(116, '\0');
    put_u32(record, start);
    put_u32(record, size);
    put_u32(record, 0);
    out += record;
  };
  std::string directory;
  entry(directory, "Root Entry", 5, mini_stream.empty() ? kEnd : ministream_start,
        static_cast<std::uint32_t>(mini_stream.size()), streams.empty() ? 0xFFFFFFFF : 1,
        0xFFFFFFFF);
  for (std::size_t i = 0; i < streams.size(); ++i) {
    entry(directory, streams[i].first, 2, starts[i],
          static_cast<std::uint32_t>(streams[i].second.size()), 0xFFFFFFFF,
          i + 1 < streams.size() ? static_cast<std::uint32_t>(i + 2) : 0xFFFFFFFF);
  }
  directory.resize(static_cast<std::size_t>(dir_sectors) * kSector, '\0');
  file += directory;
  std::string minifat_bytes;
  for (const std::uint32_t value : mini_fat) put_u32(minifat_bytes, value);
  minifat_bytes.resize(static_cast<std::size_t>(minifat_sectors) * kSector, '\xFF');
  file += minifat_bytes;
  mini_stream.resize(static_cast<std::size_t>(ministream_sectors) * kSector, '\0');
  file += mini_stream;
  for (const auto& [name, data] : streams) {
    if (data.size() < kCutoff) continue;
    std::string block = data;
    block.resize(static_cast<std::size_t>(sectors_for(data.size(), kSector)) * kSector, '\0');
    file += block;
  }
  return file;
}

// Offsets in a compound file of build_compound_streams with 512-byte sectors.
inline std::size_t compound_sector_offset(std::uint32_t sector) { return (sector + 1) * 512u; }

}  // namespace morvane::testing
