// A reader of OLE compound files (the container of the legacy Office formats) over bytes in
// memory: header checks, the allocation table gathered through the header and the DIFAT chain,
// the mini allocation table and the mini stream, the directory as a tree walked with an explicit
// stack, entry names compared with ASCII case folding, and a stream read whole.
//
// Every sector chain is bounded by the file's sector count and checked for cycles; a sector index
// past the end of the file ends the read with an error. A stream never yields more than its
// declared size, and a declared size that the stream's chain cannot hold is an error.
//
// The bytes are borrowed and must outlive the reader; a reader is read-only after open, so any
// number of threads may read streams at once.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace morvane {

inline constexpr std::uint32_t kNoCompoundEntry = 0xFFFFFFFFu;

struct CompoundEntry {
  enum class Type : std::uint8_t { Empty = 0, Storage = 1, Stream = 2, Root = 5 };
  std::string name;  // UTF-8
  Type type = Type::Empty;
  std::uint32_t left = kNoCompoundEntry;
  std::uint32_t right = kNoCompoundEntry;
  std::uint32_t child = kNoCompoundEntry;
  std::uint32_t start_sector = 0;
  std::uint64_t size = 0;
};

class CompoundFile {
 public:
  // The reader's message when the bytes are not a readable compound file.
  static std::expected<CompoundFile, std::string> open(std::span<const std::uint8_t> bytes);

  [[nodiscard]] const std::vector<CompoundEntry>& entries() const { return entries_; }
  // The child of storage `parent` named `name` (ASCII letters compared without case), or
  // kNoCompoundEntry; an error when the storage's tree is damaged (a cycle, an index past the
  // directory).
  [[nodiscard]] std::expected<std::uint32_t, std::string> find_child(std::uint32_t parent,
                                                                     std::string_view name) const;
  // A path of names separated by "/" from the root storage.
  [[nodiscard]] std::expected<std::uint32_t, std::string> find_path(std::string_view path) const;
  // The whole content of stream entry `index`.
  [[nodiscard]] std::expected<std::vector<std::uint8_t>, std::string> read_stream(
      std::uint32_t index) const;

 private:
  CompoundFile() = default;
  std::expected<std::vector<std::uint32_t>, std::string> chain(
      std::uint32_t start, const std::vector<std::uint32_t>& table, std::uint64_t limit) const;
  [[nodiscard]] std::span<const std::uint8_t> sector(std::uint32_t index) const;

  std::span<const std::uint8_t> bytes_;
  std::uint32_t sector_size_ = 512;
  std::uint32_t mini_sector_size_ = 64;
  std::uint32_t mini_cutoff_ = 4096;
  std::uint64_t sector_count_ = 0;
  std::vector<std::uint32_t> fat_;
  std::vector<std::uint32_t> mini_fat_;
  std::vector<std::uint32_t> mini_stream_chain_;
  std::uint64_t mini_stream_size_ = 0;
  std::vector<CompoundEntry> entries_;
};

// True when `a` and `b` are equal with ASCII letters folded to one case.
bool compound_names_equal(std::string_view a, std::string_view b);

}  // namespace morvane
