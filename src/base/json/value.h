// json::Value is the parsed JSON value of the system: null, boolean, a number held exactly
// as an unsigned 64-bit integer, a signed (negative) 64-bit integer or a 64-bit float,
// string, array, or an object that keeps its keys in first-insertion order.
// Values are plain data: any thread may use its own values; shared values need outside locking.
#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace tamrel::json {

class Value;
using Array = std::vector<Value>;

// Object keeps each key once, in the order in which it was first inserted. Assigning an
// existing key keeps its position and replaces its value, which is also how a repeated key
// in JSON text is read ("first position, last value").
class Object {
 public:
  using Entry = std::pair<std::string, Value>;
  using iterator = std::vector<Entry>::iterator;
  using const_iterator = std::vector<Entry>::const_iterator;

  Object() = default;
  Object(std::initializer_list<Entry> entries);

  // Defined after Value, which must be complete before the vector's members are used.
  [[nodiscard]] std::size_t size() const;
  [[nodiscard]] bool empty() const;
  iterator begin();
  iterator end();
  [[nodiscard]] const_iterator begin() const;
  [[nodiscard]] const_iterator end() const;

  [[nodiscard]] const Value* find(std::string_view key) const;
  Value* find(std::string_view key);
  [[nodiscard]] bool contains(std::string_view key) const { return find(key) != nullptr; }

  // Inserts or replaces; an existing key keeps its position.
  Value& insert_or_assign(std::string key, Value value);
  // Appends without looking for an existing key. Only for callers that know the key is new
  // (the reader, after its own duplicate check).
  Value& append_unchecked(std::string key, Value value);
  // The value of `key`, inserting null at the end when absent.
  Value& operator[](std::string_view key);
  bool erase(std::string_view key);
  void reserve(std::size_t n);

  // Equal when both hold the same keys with equal values, whatever their order.
  friend bool operator==(const Object& a, const Object& b);

 private:
  std::vector<Entry> entries_;
};

class Value {
 public:
  enum class Kind : std::uint8_t { Null, Bool, Unsigned, Signed, Float, String, Array, Object };

  Value() = default;
  Value(std::nullptr_t) {}
  Value(bool b) : data_(b) {}
  // Integers: non-negative values are held as unsigned, negative ones as signed.
  template <std::integral I>
    requires(!std::same_as<I, bool> && !std::same_as<I, char>)
  Value(I i) {
    if constexpr (std::is_signed_v<I>) {
      if (i < 0) {
        data_ = static_cast<std::int64_t>(i);
      } else {
        data_ = static_cast<std::uint64_t>(i);
      }
    } else {
      data_ = static_cast<std::uint64_t>(i);
    }
  }
  Value(double d) : data_(d) {}
  Value(float f) : data_(static_cast<double>(f)) {}
  Value(std::string s) : data_(std::move(s)) {}
  Value(std::string_view s) : data_(std::string(s)) {}
  Value(const char* s) : data_(std::string(s)) {}
  Value(json::Array a) : data_(std::move(a)) {}
  Value(json::Object o) : data_(std::move(o)) {}

  // Builders that spell out an exact number kind (a negative i64 stays signed, etc.).
  static Value from_u64(std::uint64_t v) { Value r; r.data_ = v; return r; }
  static Value from_i64(std::int64_t v) { return Value(v); }
  static Value from_f64(double v) { return Value(v); }
  static Value array() { return Value(json::Array{}); }
  static Value object() { return Value(json::Object{}); }

  [[nodiscard]] Kind kind() const { return static_cast<Kind>(data_.index()); }
  [[nodiscard]] bool is_null() const { return kind() == Kind::Null; }
  [[nodiscard]] bool is_bool() const { return kind() == Kind::Bool; }
  [[nodiscard]] bool is_number() const {
    auto k = kind();
    return k == Kind::Unsigned || k == Kind::Signed || k == Kind::Float;
  }
  [[nodiscard]] bool is_integer() const { return kind() == Kind::Unsigned || kind() == Kind::Signed; }
  [[nodiscard]] bool is_string() const { return kind() == Kind::String; }
  [[nodiscard]] bool is_array() const { return kind() == Kind::Array; }
  [[nodiscard]] bool is_object() const { return kind() == Kind::Object; }

  // Accessors; calling one on the wrong kind is a programming error (std::bad_variant_access).
  [[nodiscard]] bool as_bool() const { return std::get<bool>(data_); }
  [[nodiscard]] std::uint64_t as_u64() const { return std::get<std::uint64_t>(data_); }
  [[nodiscard]] std::int64_t as_i64() const { return std::get<std::int64_t>(data_); }
  [[nodiscard]] double as_f64() const { return std::get<double>(data_); }
  // Any number as a double (integers converted to the nearest double).
  [[nodiscard]] double to_f64() const;
  [[nodiscard]] const std::string& as_string() const { return std::get<std::string>(data_); }
  std::string& as_string() { return std::get<std::string>(data_); }
  [[nodiscard]] const json::Array& as_array() const { return std::get<json::Array>(data_); }
  json::Array& as_array() { return std::get<json::Array>(data_); }
  [[nodiscard]] const json::Object& as_object() const { return std::get<json::Object>(data_); }
  json::Object& as_object() { return std::get<json::Object>(data_); }

  // Checked accessors: nullptr when the value is of another kind.
  [[nodiscard]] const std::string* if_string() const { return std::get_if<std::string>(&data_); }
  [[nodiscard]] const json::Array* if_array() const { return std::get_if<json::Array>(&data_); }
  [[nodiscard]] const json::Object* if_object() const { return std::get_if<json::Object>(&data_); }
  json::Array* if_array() { return std::get_if<json::Array>(&data_); }
  json::Object* if_object() { return std::get_if<json::Object>(&data_); }

  // Object member lookup; nullptr when this is not an object or the key is absent.
  [[nodiscard]] const Value* find(std::string_view key) const;
  // Object member access; a null value becomes an empty object first.
  Value& operator[](std::string_view key);

  friend bool operator==(const Value& a, const Value& b);

 private:
  std::variant<std::monostate, bool, std::uint64_t, std::int64_t, double, std::string, json::Array,
               json::Object>
      data_;
};

inline std::size_t Object::size() const { return entries_.size(); }
inline bool Object::empty() const { return entries_.empty(); }
inline Object::iterator Object::begin() { return entries_.begin(); }
inline Object::iterator Object::end() { return entries_.end(); }
inline Object::const_iterator Object::begin() const { return entries_.begin(); }
inline Object::const_iterator Object::end() const { return entries_.end(); }
inline void Object::reserve(std::size_t n) { entries_.reserve(n); }

}  // namespace tamrel::json
