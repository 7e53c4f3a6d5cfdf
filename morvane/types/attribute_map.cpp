#include "morvane/types/attribute_map.h"

#include <algorithm>

namespace morvane {

AttributeMap::AttributeMap(std::initializer_list<value_type> entries)
    : AttributeMap(std::vector<value_type>(entries)) {}

AttributeMap::AttributeMap(std::vector<value_type> entries) : entries_(std::move(entries)) {
  const auto out_of_order = [](const value_type& a, const value_type& b) {
    return a.first >= b.first;
  };
  if (std::adjacent_find(entries_.begin(), entries_.end(), out_of_order) == entries_.end()) {
    return;  // already in order with unique keys, as most callers write them
  }
  // Sorted once and the last of equal keys kept, so a large map costs n log n, not n².
  std::stable_sort(entries_.begin(), entries_.end(),
                   [](const value_type& a, const value_type& b) { return a.first < b.first; });
  std::vector<value_type> unique;
  unique.reserve(entries_.size());
  for (auto& entry : entries_) {
    if (!unique.empty() && unique.back().first == entry.first) {
      unique.back().second = std::move(entry.second);
    } else {
      unique.push_back(std::move(entry));
    }
  }
  entries_ = std::move(unique);
}

std::vector<AttributeMap::value_type>::iterator AttributeMap::lower_bound(std::string_view key) {
  return std::lower_bound(entries_.begin(), entries_.end(), key,
                          [](const value_type& entry, std::string_view k) { return entry.first < k; });
}

AttributeMap::const_iterator AttributeMap::find(std::string_view key) const {
  const auto it = std::lower_bound(
      entries_.begin(), entries_.end(), key,
      [](const value_type& entry, std::string_view k) { return entry.first < k; });
  return it != entries_.end() && it->first == key ? it : entries_.end();
}

void AttributeMap::insert_or_assign(std::string key, std::string value) {
  const auto it = lower_bound(key);
  if (it != entries_.end() && it->first == key) {
    it->second = std::move(value);
  } else {
    entries_.insert(it, value_type(std::move(key), std::move(value)));
  }
}

bool AttributeMap::emplace(std::string key, std::string value) {
  const auto it = lower_bound(key);
  if (it != entries_.end() && it->first == key) return false;
  entries_.insert(it, value_type(std::move(key), std::move(value)));
  return true;
}

bool AttributeMap::erase(std::string_view key) {
  const auto it = lower_bound(key);
  if (it == entries_.end() || it->first != key) return false;
  entries_.erase(it);
  return true;
}

}  // namespace morvane
