// Decoding of a record that carries a secret, with failure texts that never quote a string
// value. The decoding texts name the value they refuse, strings included ("invalid type:
// string \"…\", expected …", "unknown variant `…`"), and a front end may show or log them; a
// secret sent where a record, a number or an enumeration was expected would come back in the
// answer. RedactedRecordCodec<T> decodes T exactly as its description says, but every string
// value a failure text would quote reads "[redacted]": `string "[redacted]"` and
// unknown variant `[redacted]`. Keys, and every other text, stay as they are.
//
// Used as the codec of such a record:
//   template <> struct json::Codec<SetAiProviderCredentialInput>
//       : RedactedRecordCodec<SetAiProviderCredentialInput> {};
//
// Stateless; any thread.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "base/json/codec.h"
#include "ipc/records/secret_text.h"

namespace tamrel {

// A decoding source that forwards to `Src` and writes string values in failure texts as
// "[redacted]"; the elements and members it hands on are wrapped the same way.
template <class Src>
class RedactedValuesSource {
 public:
  using ArrayIter = typename Src::ArrayIter;
  using ObjectIter = typename Src::ObjectIter;

  explicit RedactedValuesSource(Src& inner) : inner_(inner) {}

  bool shape(json::Shape& out) { return inner_.shape(out); }
  bool read_null() { return inner_.read_null(); }
  bool read_bool(bool& out) { return inner_.read_bool(out); }
  bool read_number(json::Number& out) { return inner_.read_number(out); }
  bool read_string(std::string& scratch, std::string_view& out) { return inner_.read_string(scratch, out); }
  bool read_value(json::Value& out) { return inner_.read_value(out); }
  bool fail(std::string reason) { return inner_.fail(std::move(reason)); }

  bool invalid_type(std::string_view expected) {
    json::Shape shape{};
    if (!inner_.shape(shape)) return false;
    if (shape == json::Shape::String) {
      return inner_.fail(json::invalid_type(json::describe_string(kRedactedText), expected));
    }
    return inner_.invalid_type(expected);
  }

  bool begin_array(ArrayIter& it) { return inner_.begin_array(it); }
  bool next_element(ArrayIter& it, bool& has) { return inner_.next_element(it, has); }
  template <class F>
  bool with_element(ArrayIter& it, F&& f) {
    return inner_.with_element(it, [&](auto& element) { return redacted(element, f); });
  }
  bool end_array(ArrayIter& it) { return inner_.end_array(it); }
  bool fail_in_array(std::string reason) { return inner_.fail_in_array(std::move(reason)); }
  std::size_t size_hint(const ArrayIter& it) const { return inner_.size_hint(it); }

  bool begin_object(ObjectIter& it) { return inner_.begin_object(it); }
  bool next_key(ObjectIter& it, bool& has, std::string_view& key) { return inner_.next_key(it, has, key); }
  template <class F>
  bool with_member(ObjectIter& it, F&& f) {
    return inner_.with_member(it, [&](auto& member) { return redacted(member, f); });
  }
  bool skip_member(ObjectIter& it) { return inner_.skip_member(it); }
  bool end_object(ObjectIter& it) { return inner_.end_object(it); }
  bool fail_in_object(std::string reason) { return inner_.fail_in_object(std::move(reason)); }

  // An enumeration given as a string is matched here, so that an unknown one is not quoted; the
  // single-key object form goes to the inner source (its key is a key, written as it is).
  template <class F>
  bool decode_keyed(std::span<const std::string_view> names, F&& on_variant) {
    json::Shape shape{};
    if (!inner_.shape(shape)) return false;
    if (shape == json::Shape::String) {
      std::string scratch;
      std::string_view name;
      if (!inner_.read_string(scratch, name)) return false;
      const auto index = json::find_name(names, name);
      wipe_string(scratch);
      if (!index) return inner_.fail(json::unknown_variant(kRedactedText, names));
      return on_variant(*index, false, *this);
    }
    return inner_.decode_keyed(names, [&](std::size_t index, bool has_payload, auto& payload) {
      RedactedValuesSource<std::remove_reference_t<decltype(payload)>> wrapped(payload);
      return on_variant(index, has_payload, wrapped);
    });
  }

 private:
  template <class Child, class F>
  static bool redacted(Child& child, F& f) {
    RedactedValuesSource<Child> wrapped(child);
    return f(wrapped);
  }

  Src& inner_;
};

// The record codec of T with redacted failure texts.
template <class T>
struct RedactedRecordCodec {
  template <class Src>
  static bool decode(Src& s, T& out) {
    RedactedValuesSource<Src> redacted(s);
    return json::RecordCodec<T>::decode(redacted, out);
  }
  static void encode(std::string& out, const T& value) { json::RecordCodec<T>::encode(out, value); }
};

}  // namespace tamrel
