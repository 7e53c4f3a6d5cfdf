// A codec for records that document tasks exchange only as JSON objects: the record's own
// description decodes the members (any order, each once, unknown keys refused, missing members
// named in declared order), but an array, which the record codec would read positionally, is
// refused as a value of the wrong type like any other non-object. Encoding is the record's own.
// Pure; any thread.
#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "base/json/codec.h"
#include "base/json/decode_error.h"
#include "base/json/text_reader.h"

namespace tamrel {

template <class T>
struct ObjectFormOnly {
  template <class Src>
  static bool decode(Src& s, T& out) {
    using Record = json::RecordCodec<T>;
    json::Shape shape{};
    if (!s.shape(shape)) return false;
    if (shape != json::Shape::Object) return s.invalid_type(Record::texts().expected);
    return Record::decode_object(s, out, Record::texts());
  }
  static void encode(std::string& out, const T& value) { json::RecordCodec<T>::encode(out, value); }
};

// json::decode_text with `Codec` in place of the type's own codec: the whole text is one value,
// only white space may follow it, and a failure carries the reader's position.
template <class T, class Codec>
std::expected<T, json::JsonDecodeError> read_text_with(std::string_view text) {
  json::TextReader reader(text);
  json::TextSource source(reader);
  T out{};
  if (!Codec::decode(source, out) || !reader.finish()) {
    if (!reader.failed()) reader.fail(std::string(json::syntax::trailing_characters));
    return std::unexpected(reader.take_error());
  }
  return out;
}

}  // namespace tamrel
