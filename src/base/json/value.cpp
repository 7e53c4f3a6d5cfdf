#include "base/json/value.h"

#include <algorithm>

namespace tamrel::json {

Object::Object(std::initializer_list<Entry> entries) {
  for (const auto& entry : entries) insert_or_assign(entry.first, entry.second);
}

const Value* Object::find(std::string_view key) const {
  for (const auto& entry : entries_) {
    if (entry.first == key) return &entry.second;
  }
  return nullptr;
}

Value* Object::find(std::string_view key) {
  for (auto& entry : entries_) {
    if (entry.first == key) return &entry.second;
  }
  return nullptr;
}

Value& Object::insert_or_assign(std::string key, Value value) {
  if (Value* existing = find(key)) {
    *existing = std::move(value);
    return *existing;
  }
  return entries_.emplace_back(std::move(key), std::move(value)).second;
}

Value& Object::append_unchecked(std::string key, Value value) {
  return entries_.emplace_back(std::move(key), std::move(value)).second;
}

Value& Object::operator[](std::string_view key) {
  if (Value* existing = find(key)) return *existing;
  return entries_.emplace_back(std::string(key), Value()).second;
}

bool Object::erase(std::string_view key) {
  auto it = std::find_if(entries_.begin(), entries_.end(),
                         [&](const Entry& entry) { return entry.first == key; });
  if (it == entries_.end()) return false;
  entries_.erase(it);
  return true;
}

bool operator==(const Object& a, const Object& b) {
  if (a.size() != b.size()) return false;
  for (const auto& [key, value] : a) {
    const Value* other = b.find(key);
    if (other == nullptr || !(*other == value)) return false;
  }
  return true;
}

double Value::to_f64() const {
  switch (kind()) {
    case Kind::Unsigned:
      return static_cast<double>(as_u64());
    case Kind::Signed:
      return static_cast<double>(as_i64());
    default:
      return as_f64();
  }
}

const Value* Value::find(std::string_view key) const {
  const json::Object* object = if_object();
  return object == nullptr ? nullptr : object->find(key);
}

Value& Value::operator[](std::string_view key) {
  if (is_null()) data_ = json::Object{};
  return std::get<json::Object>(data_)[key];
}

bool operator==(const Value& a, const Value& b) { return a.data_ == b.data_; }

}  // namespace tamrel::json
