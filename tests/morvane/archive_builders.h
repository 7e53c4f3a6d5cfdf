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

}  // namespace morvane::testing
