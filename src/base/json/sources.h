// The two roads a record is decoded on. TextSource reads straight from JSON text through a
// TextReader (repeated keys are refused, failures carry a position); ValueSource reads an
// already-parsed Value (repeated keys were merged by the parser, failures carry no
// position). The codecs in codec.h are written once against the common operations below
// and instantiated for both roads. Both are single-thread, short-lived helpers.
#pragma once

#include <algorithm>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "base/json/decode_error.h"
#include "base/json/text_reader.h"
#include "base/json/value.h"

namespace tamrel::json {

enum class Shape : std::uint8_t { Null, Bool, Number, String, Array, Object, Other };

inline std::optional<std::size_t> find_name(std::span<const std::string_view> names,
                                            std::string_view name) {
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (names[i] == name) return i;
  }
  return std::nullopt;
}

class TextSource {
 public:
  explicit TextSource(TextReader& reader) : r_(reader) {}
  TextReader& reader() { return r_; }

  bool shape(Shape& out) {
    const int c = r_.peek_non_ws();
    switch (c) {
      case -1:
        return r_.fail_peeked(syntax::eof_value);
      case 'n':
        out = Shape::Null;
        break;
      case 't':
      case 'f':
        out = Shape::Bool;
        break;
      case '"':
        out = Shape::String;
        break;
      case '[':
        out = Shape::Array;
        break;
      case '{':
        out = Shape::Object;
        break;
      default:
        out = (c == '-' || (c >= '0' && c <= '9')) ? Shape::Number : Shape::Other;
    }
    return true;
  }
  bool read_null() {
    r_.eat();
    return r_.parse_ident("ull");
  }
  bool read_bool(bool& out) {
    const int c = r_.peek_non_ws();
    r_.eat();
    out = c == 't';
    return r_.parse_ident(out ? "rue" : "alse");
  }
  bool read_number(Number& out) { return r_.parse_number(out); }
  bool read_string(std::string& scratch, std::string_view& out) {
    r_.eat();
    return r_.parse_string(scratch, out);
  }
  bool read_value(Value& out) { return r_.parse_value(out); }
  bool invalid_type(std::string_view expected) { return r_.fail_invalid_type(expected); }
  bool fail(std::string reason) { return r_.fail(std::move(reason)); }

  struct ArrayIter {
    bool first = true;
    std::size_t taken = 0;
  };
  bool begin_array(ArrayIter&) { return r_.enter(); }
  bool next_element(ArrayIter& it, bool& has) { return r_.array_has_next(it.first, has); }
  template <class F>
  bool with_element(ArrayIter& it, F&& f) {
    ++it.taken;
    return f(*this);
  }
  // Closes an array: after the last element, or when a fixed-size reader took all it wants.
  bool end_array(ArrayIter&) {
    r_.leave();
    return r_.end_seq();
  }
  bool fail_in_array(std::string reason) {
    r_.settle_before(']');
    return r_.fail(std::move(reason));
  }
  static constexpr std::size_t size_hint(const ArrayIter&) { return 0; }

  struct ObjectIter {
    bool first = true;
    std::string scratch;
  };
  bool begin_object(ObjectIter&) { return r_.enter(); }
  bool next_key(ObjectIter& it, bool& has, std::string_view& key) {
    return r_.object_next_key(it.first, has, it.scratch, key);
  }
  template <class F>
  bool with_member(ObjectIter&, F&& f) {
    if (!r_.object_colon()) return false;
    return f(*this);
  }
  bool skip_member(ObjectIter&) { return r_.object_colon() && r_.skip_value(); }
  bool end_object(ObjectIter&) {
    r_.leave();
    return r_.end_map();
  }
  bool fail_in_object(std::string reason) {
    r_.settle_before('}');
    return r_.fail(std::move(reason));
  }

  // An enumeration given as a string, or as an object with a single key. `on_variant`
  // receives the index of the name, whether a payload follows, and the payload's source.
  template <class F>
  bool decode_keyed(std::span<const std::string_view> names, F&& on_variant) {
    const int c = r_.peek_non_ws();
    if (c == '"') {
      std::size_t index = 0;
      if (!read_variant_name(names, index)) return false;
      return on_variant(index, false, *this);
    }
    if (c == '{') {
      if (!r_.enter()) return false;
      if (r_.peek_non_ws() != '"') return r_.fail_invalid_type("variant identifier");
      std::size_t index = 0;
      if (!read_variant_name(names, index)) return false;
      if (!r_.object_colon()) return false;
      if (!on_variant(index, true, *this)) return false;
      r_.leave();
      const int end = r_.peek_non_ws();
      if (end == '}') {
        r_.eat();
        return true;
      }
      if (end < 0) return r_.fail(std::string(syntax::eof_object));
      return r_.fail(std::string(syntax::expected_value));
    }
    if (c < 0) return r_.fail_peeked(syntax::eof_value);
    return r_.fail_peeked(syntax::expected_value);
  }

  // A record whose variant is named by a tag key inside it. `on_object(index, source,
  // skip_key)` decodes the variant's members from the object with the tag key left out;
  // `on_array(index, source, iter)` decodes them from the elements after the tag.
  // `is_unit(index)` tells a variant without members, which takes the tag alone.
  template <class IsUnit, class OnObject, class OnArray>
  bool decode_tagged(std::string_view tag, std::span<const std::string_view> names,
                     std::string_view expected_text, IsUnit&& is_unit, OnObject&& on_object,
                     OnArray&& on_array) {
    const int c = r_.peek_non_ws();
    if (c == '{') {
      // First pass: find the tag, checking the whole object; second pass: the members.
      const TextReader::Mark start = r_.mark();
      if (!r_.enter()) return false;
      ObjectIter it;
      std::optional<std::size_t> found;
      while (true) {
        bool has = false;
        std::string_view key;
        if (!next_key(it, has, key)) return false;
        if (!has) break;
        if (key == tag) {
          if (found) return fail_in_object(duplicate_field(tag));
          if (!r_.object_colon()) return false;
          if (r_.peek_non_ws() != '"') return r_.fail_invalid_type("variant identifier");
          std::size_t index = 0;
          if (!read_variant_name(names, index)) return false;
          found = index;
        } else if (!skip_member(it)) {
          return false;
        }
      }
      if (!end_object(it)) return false;
      if (!found) return r_.fail(missing_field(tag));
      if (is_unit(*found)) return true;
      const TextReader::Mark end = r_.mark();
      r_.reset(start);
      if (!on_object(*found, *this, tag)) {
        // The members were read from a buffered object: report where the object ends.
        r_.restamp(end.index);
        return false;
      }
      return true;
    }
    if (c == '[') {
      ArrayIter it;
      if (!begin_array(it)) return false;
      bool has = false;
      if (!next_element(it, has)) return false;
      if (!has) return fail_in_array(missing_field(tag));
      ++it.taken;
      if (r_.peek_non_ws() != '"') return r_.fail_invalid_type("variant identifier");
      std::size_t index = 0;
      if (!read_variant_name(names, index)) return false;
      if (!is_unit(index) && !on_array(index, *this, it)) return false;
      return end_array(it);
    }
    return r_.fail_invalid_type(expected_text);
  }

  // Tries each alternative on the same value; the first that decodes wins.
  template <class TryAlternative>
  bool decode_untagged(std::size_t count, std::string_view enum_name, TryAlternative&& attempt) {
    const TextReader::Mark start = r_.mark();
    if (!r_.skip_value()) return false;
    const TextReader::Mark end = r_.mark();
    for (std::size_t i = 0; i < count; ++i) {
      r_.reset(start);
      if (attempt(i, *this)) {
        r_.reset(end);
        return true;
      }
      r_.clear_error();
    }
    r_.reset(end);
    return r_.fail(untagged_mismatch(enum_name));
  }

 private:
  bool read_variant_name(std::span<const std::string_view> names, std::size_t& index) {
    r_.eat();
    std::string scratch;
    std::string_view name;
    if (!r_.parse_string(scratch, name)) return false;
    auto found = find_name(names, name);
    if (!found) return r_.fail(unknown_variant(name, names));
    index = *found;
    return true;
  }

  TextReader& r_;
};

struct ValueDecodeState {
  bool failed = false;
  NullWord null_word = NullWord::null;
  JsonDecodeError error;
};

class ValueSource {
 public:
  ValueSource(const Value& value, ValueDecodeState& state) : v_(&value), state_(&state) {}
  const Value& value() const { return *v_; }

  bool shape(Shape& out) const {
    switch (v_->kind()) {
      case Value::Kind::Null:
        out = Shape::Null;
        break;
      case Value::Kind::Bool:
        out = Shape::Bool;
        break;
      case Value::Kind::Unsigned:
      case Value::Kind::Signed:
      case Value::Kind::Float:
        out = Shape::Number;
        break;
      case Value::Kind::String:
        out = Shape::String;
        break;
      case Value::Kind::Array:
        out = Shape::Array;
        break;
      case Value::Kind::Object:
        out = Shape::Object;
        break;
    }
    return true;
  }
  static bool read_null() { return true; }
  bool read_bool(bool& out) const {
    out = v_->as_bool();
    return true;
  }
  bool read_number(Number& out) const {
    switch (v_->kind()) {
      case Value::Kind::Unsigned:
        out.kind = Number::Kind::Unsigned;
        out.u = v_->as_u64();
        break;
      case Value::Kind::Signed:
        out.kind = Number::Kind::Signed;
        out.i = v_->as_i64();
        break;
      default:
        out.kind = Number::Kind::Float;
        out.f = v_->as_f64();
    }
    return true;
  }
  bool read_string(std::string&, std::string_view& out) const {
    out = v_->as_string();
    return true;
  }
  bool read_value(Value& out) const {
    out = *v_;
    return true;
  }
  bool invalid_type(std::string_view expected) {
    return fail(json::invalid_type(describe_value(*v_, state_->null_word), expected));
  }
  bool fail(std::string reason) {
    if (!state_->failed) {
      state_->failed = true;
      state_->error.reason = std::move(reason);
    }
    return false;
  }

  struct ArrayIter {
    std::size_t index = 0;
    std::size_t taken = 0;
  };
  static bool begin_array(ArrayIter&) { return true; }
  bool next_element(ArrayIter& it, bool& has) const {
    has = it.index < v_->as_array().size();
    return true;
  }
  template <class F>
  bool with_element(ArrayIter& it, F&& f) {
    ValueSource child(v_->as_array()[it.index++], *state_);
    ++it.taken;
    return f(child);
  }
  bool end_array(ArrayIter& it) {
    const std::size_t size = v_->as_array().size();
    if (it.index < size) return fail(invalid_length(size, "fewer elements in array"));
    return true;
  }
  bool fail_in_array(std::string reason) { return fail(std::move(reason)); }
  std::size_t size_hint(const ArrayIter&) const { return v_->as_array().size(); }

  struct ObjectIter {
    std::size_t index = 0;
  };
  static bool begin_object(ObjectIter&) { return true; }
  bool next_key(ObjectIter& it, bool& has, std::string_view& key) const {
    const Object& object = v_->as_object();
    has = it.index < object.size();
    if (has) key = (object.begin() + static_cast<std::ptrdiff_t>(it.index))->first;
    return true;
  }
  template <class F>
  bool with_member(ObjectIter& it, F&& f) {
    const Object& object = v_->as_object();
    ValueSource child((object.begin() + static_cast<std::ptrdiff_t>(it.index++))->second, *state_);
    return f(child);
  }
  static bool skip_member(ObjectIter& it) {
    ++it.index;
    return true;
  }
  static bool end_object(ObjectIter&) { return true; }
  bool fail_in_object(std::string reason) { return fail(std::move(reason)); }

  template <class F>
  bool decode_keyed(std::span<const std::string_view> names, F&& on_variant) {
    if (const std::string* name = v_->if_string()) {
      auto found = find_name(names, *name);
      if (!found) return fail(unknown_variant(*name, names));
      return on_variant(*found, false, *this);
    }
    if (const Object* object = v_->if_object()) {
      if (object->size() != 1) return fail(invalid_value("map", "map with a single key"));
      const auto& [name, payload] = *object->begin();
      auto found = find_name(names, name);
      if (!found) return fail(unknown_variant(name, names));
      ValueSource child(payload, *state_);
      return on_variant(*found, true, child);
    }
    return invalid_type("string or map");
  }

  template <class IsUnit, class OnObject, class OnArray>
  bool decode_tagged(std::string_view tag, std::span<const std::string_view> names,
                     std::string_view expected_text, IsUnit&& is_unit, OnObject&& on_object,
                     OnArray&& on_array) {
    if (const Object* object = v_->if_object()) {
      const Value* tag_value = object->find(tag);
      if (tag_value == nullptr) return fail(missing_field(tag));
      std::size_t index = 0;
      if (!variant_name(*tag_value, names, index)) return false;
      if (is_unit(index)) return true;
      return on_object(index, *this, tag);
    }
    if (const Array* array = v_->if_array()) {
      if (array->empty()) return fail(missing_field(tag));
      std::size_t index = 0;
      if (!variant_name(array->front(), names, index)) return false;
      ArrayIter it{1, 1};
      if (!is_unit(index) && !on_array(index, *this, it)) return false;
      return end_array(it);
    }
    return invalid_type(expected_text);
  }

  template <class TryAlternative>
  bool decode_untagged(std::size_t count, std::string_view enum_name, TryAlternative&& attempt) {
    for (std::size_t i = 0; i < count; ++i) {
      if (attempt(i, *this)) return true;
      state_->failed = false;
      state_->error = {};
    }
    return fail(untagged_mismatch(enum_name));
  }

 private:
  bool variant_name(const Value& tag_value, std::span<const std::string_view> names,
                    std::size_t& index) {
    const std::string* name = tag_value.if_string();
    if (name == nullptr) {
      return fail(json::invalid_type(describe_value(tag_value, state_->null_word), "variant identifier"));
    }
    auto found = find_name(names, *name);
    if (!found) return fail(unknown_variant(*name, names));
    index = *found;
    return true;
  }

  const Value* v_;
  ValueDecodeState* state_;
};

}  // namespace tamrel::json
