#include "morvane/core/mime/magic_signatures.h"

#include <array>
#include <string>
#include <vector>

#include "morvane/core/mime/byte_order.h"

namespace morvane {
namespace {

// The signature table, tried in this order; the first that matches answers.
//
//   signature                                      answer
//   "%PDF" at 0                                    application/pdf
//   "{\rtf" at 0                                   application/rtf
//   89 "PNG" 0D 0A 1A 0A at 0                      image/png
//   FF D8 FF at 0                                  image/jpeg
//   "GIF87a" or "GIF89a" at 0                      image/gif
//   "RIFF" at 0, "WEBP" at 8                       image/webp
//   "II" 2A 00 or "MM" 00 2A at 0                  image/tiff
//   "BM" at 0, reserved words zero, known DIB size image/bmp
//   00 00 01 00 at 0, image count not zero         image/vnd.microsoft.icon
//   "8BPS" 00 01|02 at 0                           image/vnd.adobe.photoshop
//   00 00 00 0C "jP  " 0D 0A 87 0A at 0            image/jp2
//   "ftyp" at 4, brand avif/avis                   image/avif
//   "ftyp" at 4, brand heic/heix/hevc/...|mif1     image/heif
//   "ftyp" at 4, brand isom/iso2-6/mp41/mp42/...   video/mp4
//   1A 45 DF A3 at 0, doc type "webm" in the head  video/webm
//   00 00 01 BA or 00 00 01 B3 at 0                video/mpeg
//   "ID3" with a well-formed tag header, or an
//   MPEG audio frame sync (FF FB/F3/F2) at 0       audio/mpeg
//   "RIFF" at 0, "WAVE" at 8                       audio/x-wav
//   D0 CF 11 E0 A1 B1 1A E1 at 0 (compound file):  application/msword ("WordDocument"),
//     the names of the root storage's entries,     application/vnd.ms-powerpoint
//     when its directory lies inside the bytes       ("PowerPoint Document"),
//                                                  application/vnd.ms-excel ("Workbook",
//                                                    "Book"); any other: no answer
//   "PK" 03 04, "PK" 05 06 or "PK" 07 08 at 0:     application/epub+zip or one of the three
//     a first entry named "mimetype", stored,        ODF types when the entry's content is
//     whose content is the type                      exactly that type; else application/zip
//   1F 8B at 0                                     application/gzip
//   "7z" BC AF 27 1C at 0                          application/x-7z-compressed
//   "ustar" at 257                                 application/x-tar
//
// BMP and ID3 ask for more than their leading letters so that a text that happens to begin with
// "BM" or "ID3" stays text.

using Bytes = std::span<const std::uint8_t>;

bool has_at(Bytes bytes, std::size_t offset, std::string_view signature) {
  if (offset > bytes.size() || bytes.size() - offset < signature.size()) return false;
  for (std::size_t i = 0; i < signature.size(); ++i) {
    if (bytes[offset + i] != static_cast<std::uint8_t>(signature[i])) return false;
  }
  return true;
}

std::uint16_t read_u16le(Bytes bytes, std::size_t offset) { return mime_bytes::u16le(&bytes[offset]); }

std::uint32_t read_u32le(Bytes bytes, std::size_t offset) { return mime_bytes::u32le(&bytes[offset]); }

bool is_bmp(Bytes bytes) {
  if (bytes.size() < 18 || !has_at(bytes, 0, "BM")) return false;
  if (read_u32le(bytes, 6) != 0) return false;  // two reserved 16-bit words
  const std::uint32_t dib_header = read_u32le(bytes, 14);
  return dib_header == 12 || dib_header == 16 || dib_header == 40 || dib_header == 52 ||
         dib_header == 56 || dib_header == 64 || dib_header == 108 || dib_header == 124;
}

bool is_ico(Bytes bytes) {
  return bytes.size() >= 6 && has_at(bytes, 0, std::string_view("\x00\x00\x01\x00", 4)) &&
         read_u16le(bytes, 4) != 0;
}

bool is_psd(Bytes bytes) {
  return bytes.size() >= 6 && has_at(bytes, 0, "8BPS") && bytes[4] == 0 &&
         (bytes[5] == 1 || bytes[5] == 2);
}

std::optional<std::string_view> iso_media_type(Bytes bytes) {
  if (!has_at(bytes, 4, "ftyp") || bytes.size() < 12) return std::nullopt;
  const std::string_view brand(reinterpret_cast<const char*>(bytes.data()) + 8, 4);
  if (brand == "avif" || brand == "avis") return "image/avif";
  static constexpr std::array<std::string_view, 10> kHeifBrands = {
      "heic", "heix", "hevc", "hevx", "heim", "heis", "hevm", "hevs", "mif1", "msf1"};
  for (const auto heif : kHeifBrands) {
    if (brand == heif) return "image/heif";
  }
  static constexpr std::array<std::string_view, 17> kMp4Brands = {
      "isom", "iso2", "iso3", "iso4", "iso5", "iso6", "mp41", "mp42", "mp71",
      "avc1", "dash", "mmp4", "mp4v", "M4V ", "M4VH", "M4VP", "f4v "};
  for (const auto mp4 : kMp4Brands) {
    if (brand == mp4) return "video/mp4";
  }
  return std::nullopt;
}

bool is_webm(Bytes bytes) {
  if (!has_at(bytes, 0, "\x1A\x45\xDF\xA3")) return false;
  // The EBML header is short; its DocType element (42 82) names the flavour.
  const std::size_t limit = std::min<std::size_t>(bytes.size(), 64);
  for (std::size_t i = 4; i + 2 < limit; ++i) {
    if (bytes[i] == 0x42 && bytes[i + 1] == 0x82) {
      return has_at(bytes, i + 3, "webm");
    }
  }
  return false;
}

bool is_mp3(Bytes bytes) {
  if (bytes.size() >= 10 && has_at(bytes, 0, "ID3")) {
    const bool version_known = bytes[3] >= 2 && bytes[3] <= 4 && bytes[4] != 0xFF;
    const bool size_synchsafe =
        bytes[6] < 0x80 && bytes[7] < 0x80 && bytes[8] < 0x80 && bytes[9] < 0x80;
    return version_known && size_synchsafe;
  }
  return bytes.size() >= 2 && bytes[0] == 0xFF &&
         (bytes[1] == 0xFB || bytes[1] == 0xF3 || bytes[1] == 0xF2);
}

// --- Compound files (the legacy Office container) ---

// Reads the directory of a compound file from `bytes` and answers by the names of the root
// storage's direct children. Every offset is checked against the buffer; a structure that
// points outside it ends the reading with no answer.
class CompoundFileDirectory {
 public:
  explicit CompoundFileDirectory(Bytes bytes) : bytes_(bytes) {}

  std::optional<std::string_view> office_type() {
    if (bytes_.size() < 512) return std::nullopt;
    const std::uint16_t sector_shift = read_u16le(bytes_, 30);
    if (sector_shift != 9 && sector_shift != 12) return std::nullopt;
    sector_size_ = std::size_t{1} << sector_shift;
    if (!read_directory(read_u32le(bytes_, 48))) return std::nullopt;
    if (entries_.empty()) return std::nullopt;

    bool word = false;
    bool excel = false;
    bool powerpoint = false;
    for_each_root_child([&](std::string_view name) {
      word = word || name == "WordDocument";
      excel = excel || name == "Workbook" || name == "Book";
      powerpoint = powerpoint || name == "PowerPoint Document";
    });
    if (word) return "application/msword";
    if (powerpoint) return "application/vnd.ms-powerpoint";
    if (excel) return "application/vnd.ms-excel";
    return std::nullopt;
  }

 private:
  static constexpr std::uint32_t kEndOfChain = 0xFFFFFFFE;
  static constexpr std::uint32_t kNoStream = 0xFFFFFFFF;
  static constexpr std::size_t kEntrySize = 128;
  static constexpr std::size_t kHeaderFatSectors = 109;

  struct Entry {
    std::string name;  // ASCII letters of the UTF-16 name; others become '?'
    std::uint32_t left;
    std::uint32_t right;
    std::uint32_t child;
  };

  // Offset of a sector, when the whole sector lies inside the bytes.
  std::optional<std::size_t> sector_offset(std::uint32_t sector) const {
    const std::uint64_t offset = (static_cast<std::uint64_t>(sector) + 1) * sector_size_;
    if (offset > bytes_.size() || bytes_.size() - offset < sector_size_) return std::nullopt;
    return static_cast<std::size_t>(offset);
  }

  // The next sector of a chain, from the allocation table sectors the header lists.
  std::optional<std::uint32_t> next_sector(std::uint32_t sector) const {
    const std::size_t per_fat_sector = sector_size_ / 4;
    const std::size_t fat_index = sector / per_fat_sector;
    if (fat_index >= kHeaderFatSectors) return std::nullopt;
    const std::uint32_t fat_sector = read_u32le(bytes_, 76 + 4 * fat_index);
    const auto fat_offset = sector_offset(fat_sector);
    if (!fat_offset) return std::nullopt;
    return read_u32le(bytes_, *fat_offset + 4 * (sector % per_fat_sector));
  }

  bool read_directory(std::uint32_t first_sector) {
    // A chain can have at most as many sectors as fit in the bytes; more means a loop.
    const std::size_t max_sectors = bytes_.size() / sector_size_;
    std::uint32_t sector = first_sector;
    for (std::size_t walked = 0; sector != kEndOfChain; ++walked) {
      if (walked >= max_sectors) return !entries_.empty();
      const auto offset = sector_offset(sector);
      if (!offset) return !entries_.empty();
      for (std::size_t at = *offset; at < *offset + sector_size_; at += kEntrySize) {
        entries_.push_back(read_entry(at));
      }
      const auto next = next_sector(sector);
      if (!next) return true;
      sector = *next;
    }
    return true;
  }

  Entry read_entry(std::size_t at) const {
    Entry entry;
    const std::size_t name_bytes = std::min<std::size_t>(read_u16le(bytes_, at + 64), 64);
    for (std::size_t i = 0; i + 1 < name_bytes; i += 2) {
      const std::uint16_t unit = read_u16le(bytes_, at + i);
      if (unit == 0) break;
      entry.name.push_back(unit < 0x80 ? static_cast<char>(unit) : '?');
    }
    entry.left = read_u32le(bytes_, at + 68);
    entry.right = read_u32le(bytes_, at + 72);
    entry.child = read_u32le(bytes_, at + 76);
    return entry;
  }

  // Visits the root storage's children: the tree under entry 0's child, through the left and
  // right links, each entry at most once.
  template <class Visit>
  void for_each_root_child(Visit visit) const {
    std::vector<bool> seen(entries_.size(), false);
    std::vector<std::uint32_t> pending = {entries_[0].child};
    while (!pending.empty()) {
      const std::uint32_t id = pending.back();
      pending.pop_back();
      if (id == kNoStream || id >= entries_.size() || seen[id]) continue;
      seen[id] = true;
      const Entry& entry = entries_[id];
      visit(std::string_view(entry.name));
      pending.push_back(entry.left);
      pending.push_back(entry.right);
    }
  }

  Bytes bytes_;
  std::size_t sector_size_ = 512;
  std::vector<Entry> entries_;
};

// --- ZIP heads ---

std::string_view zip_head_type(Bytes bytes) {
  static constexpr std::array<std::string_view, 4> kNamedTypes = {
      "application/epub+zip", "application/vnd.oasis.opendocument.text",
      "application/vnd.oasis.opendocument.spreadsheet",
      "application/vnd.oasis.opendocument.presentation"};
  // Local file header: method at 8, compressed size at 18, name and extra lengths at 26 and 28,
  // the name at 30, the data after the extra field.
  if (bytes.size() < 30 || !has_at(bytes, 0, "PK\x03\x04")) return "application/zip";
  const std::uint16_t method = read_u16le(bytes, 8);
  const std::uint32_t data_size = read_u32le(bytes, 18);
  const std::size_t name_length = read_u16le(bytes, 26);
  const std::size_t extra_length = read_u16le(bytes, 28);
  if (method != 0 || name_length != 8 || !has_at(bytes, 30, "mimetype")) return "application/zip";
  const std::size_t data = 30 + name_length + extra_length;
  for (const auto type : kNamedTypes) {
    if (data_size == type.size() && has_at(bytes, data, type)) return type;
  }
  return "application/zip";
}

}  // namespace

std::optional<std::string_view> detect_magic_mime(std::span<const std::uint8_t> bytes) {
  if (has_at(bytes, 0, "%PDF")) return "application/pdf";
  if (has_at(bytes, 0, "{\\rtf")) return "application/rtf";
  if (has_at(bytes, 0, "\x89PNG\r\n\x1A\n")) return "image/png";
  if (has_at(bytes, 0, "\xFF\xD8\xFF")) return "image/jpeg";
  if (has_at(bytes, 0, "GIF87a") || has_at(bytes, 0, "GIF89a")) return "image/gif";
  if (has_at(bytes, 0, "RIFF") && has_at(bytes, 8, "WEBP")) return "image/webp";
  if (has_at(bytes, 0, std::string_view("II\x2A\x00", 4)) ||
      has_at(bytes, 0, std::string_view("MM\x00\x2A", 4))) {
    return "image/tiff";
  }
  if (is_bmp(bytes)) return "image/bmp";
  if (is_ico(bytes)) return "image/vnd.microsoft.icon";
  if (is_psd(bytes)) return "image/vnd.adobe.photoshop";
  if (has_at(bytes, 0, std::string_view("\x00\x00\x00\x0CjP  \r\n\x87\n", 12))) {
    return "image/jp2";
  }
  if (const auto iso = iso_media_type(bytes)) return iso;
  if (is_webm(bytes)) return "video/webm";
  if (has_at(bytes, 0, std::string_view("\x00\x00\x01\xBA", 4)) ||
      has_at(bytes, 0, std::string_view("\x00\x00\x01\xB3", 4))) {
    return "video/mpeg";
  }
  if (is_mp3(bytes)) return "audio/mpeg";
  if (has_at(bytes, 0, "RIFF") && has_at(bytes, 8, "WAVE")) return "audio/x-wav";
  if (has_at(bytes, 0, "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1")) {
    return CompoundFileDirectory(bytes).office_type();
  }
  if (has_at(bytes, 0, "PK\x03\x04") || has_at(bytes, 0, "PK\x05\x06") ||
      has_at(bytes, 0, "PK\x07\x08")) {
    return zip_head_type(bytes);
  }
  if (has_at(bytes, 0, "\x1F\x8B")) return "application/gzip";
  if (has_at(bytes, 0, "7z\xBC\xAF\x27\x1C")) return "application/x-7z-compressed";
  if (has_at(bytes, 257, "ustar")) return "application/x-tar";
  return std::nullopt;
}

}  // namespace morvane
