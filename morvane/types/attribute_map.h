// AttributeMap holds the small text-to-text maps of elements and nodes (an element's attributes,
// a node's attributes, an element's extra facts). It keeps its entries sorted by key in one
// vector: these maps hold a handful of entries and are made by the million, so one allocation
// per map beats a node per entry. Iteration is by key in byte order; nothing may depend on it
// beyond keeping printed output stable.
//
// A plain value; any thread may use its own.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace morvane {

class AttributeMap {
 public:
  using value_type = std::pair<std::string, std::string>;
  using const_iterator = std::vector<value_type>::const_iterator;

  AttributeMap() = default;
  // A key given twice keeps the later value.
  AttributeMap(std::initializer_list<value_type> entries);
  explicit AttributeMap(std::vector<value_type> entries);

  [[nodiscard]] const_iterator begin() const { return entries_.begin(); }
  [[nodiscard]] const_iterator end() const { return entries_.end(); }
  [[nodiscard]] std::size_t size() const { return entries_.size(); }
  [[nodiscard]] bool empty() const { return entries_.empty(); }

  [[nodiscard]] const_iterator find(std::string_view key) const;
  [[nodiscard]] bool contains(std::string_view key) const { return find(key) != end(); }

  // Inserts, or replaces the value of a key that is present.
  void insert_or_assign(std::string key, std::string value);
  // Inserts unless the key is present; returns whether it inserted.
  bool emplace(std::string key, std::string value);
  // Removes the key; returns whether it was present.
  bool erase(std::string_view key);

  friend bool operator==(const AttributeMap&, const AttributeMap&) = default;

 private:
  std::vector<value_type>::iterator lower_bound(std::string_view key);

  std::vector<value_type> entries_;  // sorted by key, keys unique
};

}  // namespace morvane
