// StringViewSet: a set of text views for the identity and path sets that validation fills once
// per record (up to 200,000 entries). The views sit in one dense list; the open-addressed table
// holds only an 8-byte slot per place (a 32-bit hash tag and the view's position), so the table
// of a full record stays small enough for the processor's caches, and a probe touches a text
// only when its tag matches. The viewed texts must outlive the set. Not synchronised: one thread
// uses a set at a time. Holds fewer than 2^32 - 1 entries.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

namespace tamrel::document_canonical {

class StringViewSet {
 public:
  StringViewSet() = default;
  explicit StringViewSet(std::size_t expected) { reserve(expected); }

  // Sized so that `expected` entries fill at most half of the table.
  void reserve(std::size_t expected) {
    views_.reserve(expected);
    std::size_t capacity = 16;
    while (capacity < expected * 2) capacity *= 2;
    if (capacity > slots_.size()) rehash(capacity);
  }

  // True when `text` was not in the set yet.
  bool insert(std::string_view text) {
    if ((views_.size() + 1) * 2 > slots_.size()) rehash(slots_.empty() ? 16 : slots_.size() * 2);
    const std::uint64_t hash = hash_of(text);
    std::size_t index = hash & (slots_.size() - 1);
    for (; slots_[index] != 0; index = (index + 1) & (slots_.size() - 1)) {
      if (tag_of(slots_[index]) == tag_of_hash(hash) && views_[position_of(slots_[index])] == text) return false;
    }
    slots_[index] = slot(hash, views_.size());
    views_.push_back(text);
    return true;
  }

  [[nodiscard]] bool contains(std::string_view text) const {
    if (slots_.empty()) return false;
    const std::uint64_t hash = hash_of(text);
    for (std::size_t index = hash & (slots_.size() - 1); slots_[index] != 0;
         index = (index + 1) & (slots_.size() - 1)) {
      if (tag_of(slots_[index]) == tag_of_hash(hash) && views_[position_of(slots_[index])] == text) return true;
    }
    return false;
  }

  [[nodiscard]] std::size_t size() const { return views_.size(); }

 private:
  // A slot is the hash's upper half and the position plus one; zero marks an empty place.
  static std::uint64_t slot(std::uint64_t hash, std::size_t position) {
    return (hash & 0xFFFF'FFFF'0000'0000ULL) | (static_cast<std::uint64_t>(position) + 1);
  }
  static std::uint32_t tag_of(std::uint64_t slot) { return static_cast<std::uint32_t>(slot >> 32); }
  static std::uint32_t tag_of_hash(std::uint64_t hash) { return static_cast<std::uint32_t>(hash >> 32); }
  static std::size_t position_of(std::uint64_t slot) { return static_cast<std::size_t>((slot & 0xFFFF'FFFFULL) - 1); }
  static std::uint64_t hash_of(std::string_view text) { return std::hash<std::string_view>{}(text); }

  void rehash(std::size_t capacity) {
    std::vector<std::uint64_t> slots(capacity, 0);
    for (std::size_t position = 0; position < views_.size(); ++position) {
      const std::uint64_t hash = hash_of(views_[position]);
      std::size_t index = hash & (capacity - 1);
      while (slots[index] != 0) index = (index + 1) & (capacity - 1);
      slots[index] = slot(hash, position);
    }
    slots_.swap(slots);
  }

  std::vector<std::string_view> views_;
  std::vector<std::uint64_t> slots_;
};

}  // namespace tamrel::document_canonical
