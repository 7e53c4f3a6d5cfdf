// The declarative record codec. A record is declared once, next to its struct, by a
// `describe_json(json::For<T>)` function found by argument-dependent lookup:
//
//   struct DocumentRef { std::string document_id; std::optional<std::int64_t> page;
//                        std::vector<std::string> tags; };
//   constexpr auto describe_json(json::For<DocumentRef>) {
//     return json::record<DocumentRef>("DocumentRef",
//         json::required("documentId", &DocumentRef::document_id),
//         json::optional("page", &DocumentRef::page),
//         json::defaulted("tags", &DocumentRef::tags));
//   }
//
// From that one declaration the record decodes from a Value (json::decode), from JSON text
// (json::decode_text), in object or array form, and encodes in declared order straight into
// one growing buffer (json::encode, json::encode_into). Enumerations by name, internally
// tagged, untagged and single-key enumerations are declared the same way (json::enumeration,
// json::tagged, json::untagged, json::single_key). Member kinds follow the C++ member type:
// bool, integers (u8..u64, i8..i64), double/float, std::string, json::JsonText, json::Value
// (free JSON), std::optional, std::vector, std::array, std::tuple, std::map<std::string, T>,
// and described types. A field may name another codec, e.g. json::required<json::Usize>.
//
// Defaulted members take the value the struct's own initialiser gives them, so a default
// such as "created_desc" is written once, in the struct.
//
// A member may be normalised while it is decoded (`.normalised_by(fn)`, fn: Result<M>(M)), or
// read in one form and kept in another (json::ConvertedFrom<Wire, convert, back>); a refusal
// fails the decoding with the refusal's message alone, its code dropped.
//
// Failure texts name JSON null by the decoding family's word: json::decode and decode_text
// take DecodeRules, "null" by default (json::wire_type_rules), "unit value" for command
// inputs and the AI replies read by the same rules (json::command_input_rules).
//
// Decoding is all or nothing: a failure leaves the caller's state untouched. Everything here
// is stateless and may be used from any thread.
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "base/command_error.h"
#include "base/json/decode_error.h"
#include "base/json/number_format.h"
#include "base/json/sources.h"
#include "base/json/text_reader.h"
#include "base/json/value.h"
#include "base/json/writer.h"

namespace tamrel::json {

// Tag type through which descriptions are found.
template <class T>
struct For {};

// JSON kept as text: a JSON string whose content is JSON text the codec does not read.
struct JsonText {
  std::string text;
  friend bool operator==(const JsonText&, const JsonText&) = default;
};

template <class T, class Enable = void>
struct Codec;

// A type is described by `describe_json(For<T>)` found by argument-dependent lookup, or,
// where that cannot work (a std::variant of standard types), by specialising Description.
template <class T>
struct Description;

template <class T>
concept DescribedByLookup = requires { describe_json(For<T>{}); };
template <class T>
concept DescribedBySpecialisation = requires { Description<T>::value; };
template <class T>
concept Described = DescribedByLookup<T> || DescribedBySpecialisation<T>;

template <class T>
constexpr auto description_of() {
  if constexpr (DescribedByLookup<T>) {
    return describe_json(For<T>{});
  } else {
    return Description<T>::value;
  }
}

// ---------------------------------------------------------------------------------------
// Scalars

namespace detail {

template <class I>
constexpr std::string_view integer_word() {
  if constexpr (std::is_unsigned_v<I>) {
    if constexpr (sizeof(I) == 1) return "u8";
    if constexpr (sizeof(I) == 2) return "u16";
    if constexpr (sizeof(I) == 4) return "u32";
    if constexpr (sizeof(I) == 8) return "u64";
  } else {
    if constexpr (sizeof(I) == 1) return "i8";
    if constexpr (sizeof(I) == 2) return "i16";
    if constexpr (sizeof(I) == 4) return "i32";
    if constexpr (sizeof(I) == 8) return "i64";
  }
}

template <class I, class Src>
bool decode_integer(Src& s, I& out, std::string_view word) {
  Shape shape{};
  if (!s.shape(shape)) return false;
  if (shape != Shape::Number) return s.invalid_type(word);
  Number n;
  if (!s.read_number(n)) return false;
  switch (n.kind) {
    case Number::Kind::Unsigned:
      if (n.u > static_cast<std::uint64_t>(std::numeric_limits<I>::max())) {
        return s.fail(invalid_value(describe_u64(n.u), word));
      }
      out = static_cast<I>(n.u);
      return true;
    case Number::Kind::Signed:
      if constexpr (std::is_unsigned_v<I>) {
        return s.fail(invalid_value(describe_i64(n.i), word));
      } else {
        if (n.i < static_cast<std::int64_t>(std::numeric_limits<I>::min())) {
          return s.fail(invalid_value(describe_i64(n.i), word));
        }
        out = static_cast<I>(n.i);
        return true;
      }
    case Number::Kind::Float:
      return s.fail(invalid_type(describe_f64(n.f), word));
  }
  return false;
}

template <class I>
void encode_integer(std::string& out, I value) {
  if constexpr (std::is_unsigned_v<I>) {
    append_u64(out, value);
  } else {
    append_i64(out, value);
  }
}

template <class Src>
bool decode_float(Src& s, double& out, std::string_view word) {
  Shape shape{};
  if (!s.shape(shape)) return false;
  if (shape != Shape::Number) return s.invalid_type(word);
  Number n;
  if (!s.read_number(n)) return false;
  switch (n.kind) {
    case Number::Kind::Unsigned:
      out = static_cast<double>(n.u);
      break;
    case Number::Kind::Signed:
      out = static_cast<double>(n.i);
      break;
    case Number::Kind::Float:
      out = n.f;
      break;
  }
  return true;
}

template <class Src>
bool decode_string_view(Src& s, std::string& scratch, std::string_view& out,
                        std::string_view word) {
  Shape shape{};
  if (!s.shape(shape)) return false;
  if (shape != Shape::String) return s.invalid_type(word);
  return s.read_string(scratch, out);
}

template <class Src>
bool decode_unit(Src& s) {
  Shape shape{};
  if (!s.shape(shape)) return false;
  if (shape != Shape::Null) return s.invalid_type("unit");
  return s.read_null();
}

}  // namespace detail

template <>
struct Codec<bool> {
  template <class Src>
  static bool decode(Src& s, bool& out) {
    Shape shape{};
    if (!s.shape(shape)) return false;
    if (shape != Shape::Bool) return s.invalid_type("a boolean");
    return s.read_bool(out);
  }
  static void encode(std::string& out, bool value) { out.append(value ? "true" : "false"); }
};

template <class I>
  requires(std::is_integral_v<I> && !std::is_same_v<I, bool> && !std::is_same_v<I, char>)
struct Codec<I> {
  template <class Src>
  static bool decode(Src& s, I& out) {
    return detail::decode_integer(s, out, detail::integer_word<I>());
  }
  static void encode(std::string& out, I value) { detail::encode_integer(out, value); }
};

// A size: an unsigned 64-bit integer whose failure texts say "usize".
struct Usize {
  template <class Src>
  static bool decode(Src& s, std::uint64_t& out) {
    return detail::decode_integer(s, out, "usize");
  }
  static void encode(std::string& out, std::uint64_t value) { append_u64(out, value); }
};

template <>
struct Codec<double> {
  template <class Src>
  static bool decode(Src& s, double& out) {
    return detail::decode_float(s, out, "f64");
  }
  static void encode(std::string& out, double value) { append_number_f64(out, value); }
};

template <>
struct Codec<float> {
  template <class Src>
  static bool decode(Src& s, float& out) {
    double wide = 0;
    if (!detail::decode_float(s, wide, "f32")) return false;
    out = static_cast<float>(wide);
    return true;
  }
  static void encode(std::string& out, float value) { append_number_f32(out, value); }
};

template <>
struct Codec<std::string> {
  template <class Src>
  static bool decode(Src& s, std::string& out) {
    std::string scratch;
    std::string_view view;
    if (!detail::decode_string_view(s, scratch, view, "a string")) return false;
    out.assign(view);
    return true;
  }
  static void encode(std::string& out, const std::string& value) { append_string(out, value); }
};

template <>
struct Codec<JsonText> {
  template <class Src>
  static bool decode(Src& s, JsonText& out) {
    return Codec<std::string>::decode(s, out.text);
  }
  static void encode(std::string& out, const JsonText& value) { append_string(out, value.text); }
};

template <>
struct Codec<Value> {
  template <class Src>
  static bool decode(Src& s, Value& out) {
    return s.read_value(out);
  }
  static void encode(std::string& out, const Value& value) { append_value(out, value); }
};

// ---------------------------------------------------------------------------------------
// Containers. `Inner` is the codec class of the elements.

template <class T, class Inner = Codec<T>>
struct OptionalOf {
  template <class Src>
  static bool decode(Src& s, std::optional<T>& out) {
    Shape shape{};
    if (!s.shape(shape)) return false;
    if (shape == Shape::Null) {
      out.reset();
      return s.read_null();
    }
    T value{};
    if (!Inner::decode(s, value)) return false;
    out = std::move(value);
    return true;
  }
  static void encode(std::string& out, const std::optional<T>& value) {
    if (value) {
      Inner::encode(out, *value);
    } else {
      out.append("null");
    }
  }
};

template <class T>
struct Codec<std::optional<T>> : OptionalOf<T> {};

// Lists reserve at most 1 MiB of elements from a count taken from the input.
inline constexpr std::size_t kListReserveBytes = std::size_t{1} << 20;

template <class T, class Inner = Codec<T>>
struct SequenceOf {
  template <class Src>
  static bool decode(Src& s, std::vector<T>& out) {
    Shape shape{};
    if (!s.shape(shape)) return false;
    if (shape != Shape::Array) return s.invalid_type("a sequence");
    typename Src::ArrayIter it;
    if (!s.begin_array(it)) return false;
    std::vector<T> list;
    if (const std::size_t hint = s.size_hint(it); hint > 0) {
      list.reserve(std::min(hint, std::max<std::size_t>(1, kListReserveBytes / sizeof(T))));
    }
    while (true) {
      bool has = false;
      if (!s.next_element(it, has)) return false;
      if (!has) break;
      if (list.size() == list.capacity() && list.capacity() < 4) list.reserve(4);
      if (!s.with_element(it, [&](auto& element) { return Inner::decode(element, list.emplace_back()); })) {
        return false;
      }
    }
    if (!s.end_array(it)) return false;
    out = std::move(list);
    return true;
  }
  static void encode(std::string& out, const std::vector<T>& values) {
    out.push_back('[');
    bool first = true;
    for (const T& value : values) {
      if (!first) out.push_back(',');
      first = false;
      Inner::encode(out, value);
    }
    out.push_back(']');
  }
};

template <class T>
struct Codec<std::vector<T>> : SequenceOf<T> {};

namespace detail {

// Reads exactly the elements `read_one(index, element_source)` asks for, `count` of them.
template <class Src, class ReadOne>
bool decode_fixed_elements(Src& s, std::size_t count, const std::string& expected, ReadOne&& read_one) {
  Shape shape{};
  if (!s.shape(shape)) return false;
  if (shape != Shape::Array) return s.invalid_type(expected);
  typename Src::ArrayIter it;
  if (!s.begin_array(it)) return false;
  for (std::size_t i = 0; i < count; ++i) {
    bool has = false;
    if (!s.next_element(it, has)) return false;
    if (!has) return s.fail_in_array(invalid_length(i, expected));
    if (!s.with_element(it, [&](auto& element) { return read_one(i, element); })) return false;
  }
  return s.end_array(it);
}

}  // namespace detail

template <class T, std::size_t N>
struct Codec<std::array<T, N>> {
  static const std::string& expected() {
    static const std::string text = "an array of length " + std::to_string(N);
    return text;
  }
  template <class Src>
  static bool decode(Src& s, std::array<T, N>& out) {
    std::array<T, N> values{};
    if (!detail::decode_fixed_elements(s, N, expected(), [&](std::size_t i, auto& element) {
          return Codec<T>::decode(element, values[i]);
        })) {
      return false;
    }
    out = std::move(values);
    return true;
  }
  static void encode(std::string& out, const std::array<T, N>& values) {
    out.push_back('[');
    for (std::size_t i = 0; i < N; ++i) {
      if (i > 0) out.push_back(',');
      Codec<T>::encode(out, values[i]);
    }
    out.push_back(']');
  }
};

template <class... Ts>
struct Codec<std::tuple<Ts...>> {
  static const std::string& expected() {
    static const std::string text = "a tuple of size " + std::to_string(sizeof...(Ts));
    return text;
  }
  template <class Src>
  static bool decode(Src& s, std::tuple<Ts...>& out) {
    std::tuple<Ts...> values{};
    auto read_one = [&](std::size_t i, auto& element) {
      return [&]<std::size_t... Is>(std::index_sequence<Is...>) {
        bool ok = false;
        static_cast<void>(((i == Is ? (ok = Codec<Ts>::decode(element, std::get<Is>(values)), true) : false) || ...));
        return ok;
      }(std::index_sequence_for<Ts...>{});
    };
    if (!detail::decode_fixed_elements(s, sizeof...(Ts), expected(), read_one)) return false;
    out = std::move(values);
    return true;
  }
  static void encode(std::string& out, const std::tuple<Ts...>& values) {
    out.push_back('[');
    [&]<std::size_t... Is>(std::index_sequence<Is...>) {
      static_cast<void>(((Is > 0 ? out.push_back(',') : void(), Codec<Ts>::encode(out, std::get<Is>(values))), ...));
    }(std::index_sequence_for<Ts...>{});
    out.push_back(']');
  }
};

template <class T>
struct Codec<std::map<std::string, T>> {
  template <class Src>
  static bool decode(Src& s, std::map<std::string, T>& out) {
    Shape shape{};
    if (!s.shape(shape)) return false;
    if (shape != Shape::Object) return s.invalid_type("a map");
    typename Src::ObjectIter it;
    if (!s.begin_object(it)) return false;
    std::map<std::string, T> map;
    while (true) {
      bool has = false;
      std::string_view key;
      if (!s.next_key(it, has, key)) return false;
      if (!has) break;
      std::string owned(key);
      T value{};
      if (!s.with_member(it, [&](auto& member) { return Codec<T>::decode(member, value); })) {
        return false;
      }
      map.insert_or_assign(std::move(owned), std::move(value));
    }
    if (!s.end_object(it)) return false;
    out = std::move(map);
    return true;
  }
  static void encode(std::string& out, const std::map<std::string, T>& map) {
    out.push_back('{');
    bool first = true;
    for (const auto& [key, value] : map) {
      if (!first) out.push_back(',');
      first = false;
      append_string(out, key);
      out.push_back(':');
      Codec<T>::encode(out, value);
    }
    out.push_back('}');
  }
};

// A member read in its wire form `Wire` and kept in another: `Convert` (Result<M>(Wire)) turns
// the decoded wire value into the member, and a refusal fails the decoding with its message
// alone. `Back` (Wire(const M&)) gives the wire form again for encoding.
template <class Wire, auto Convert, auto Back>
struct ConvertedFrom {
  template <class Src, class M>
  static bool decode(Src& s, M& out) {
    Wire wire{};
    if (!Codec<Wire>::decode(s, wire)) return false;
    auto converted = Convert(std::move(wire));
    if (!converted) return s.fail(std::move(converted.error().message));
    out = std::move(*converted);
    return true;
  }
  template <class M>
  static void encode(std::string& out, const M& value) {
    Codec<Wire>::encode(out, Back(value));
  }
};

// ---------------------------------------------------------------------------------------
// Records

enum class Presence : std::uint8_t {
  Required,             // key must be present
  Optional,             // absent or null gives none; in array form an element must be given
  OptionalWithDefault,  // as Optional, and may be left off the end of an array
  Defaulted,            // absent keeps the struct's default; null is refused
  EncodeOnly,           // written but not part of the key list when decoding
};

enum class Omit : std::uint8_t { Never, WhenNone, WhenEmpty };

// What a record does with a key it does not have. `as_declared` leaves it to the record's own
// description; an internally tagged set, or one of its variants, may say otherwise for the
// variant records it decodes.
enum class UnknownKeys : std::uint8_t { as_declared, refuse, ignore };

template <class Owner, class M, class C>
struct Field {
  using owner_type = Owner;
  using member_type = M;
  using codec = C;
  using Normaliser = Result<M> (*)(M);

  std::string_view name;
  M Owner::*member;
  Presence presence;
  Omit omit = Omit::Never;
  std::string_view alias{};
  Normaliser normaliser = nullptr;

  // Leaves the member out of the encoded record when it is none / empty.
  constexpr Field omit_when_none() const {
    Field f = *this;
    f.omit = Omit::WhenNone;
    return f;
  }
  constexpr Field omit_when_empty() const {
    Field f = *this;
    f.omit = Omit::WhenEmpty;
    return f;
  }
  // A second key accepted for the member when decoding.
  constexpr Field also_accepts(std::string_view other) const {
    Field f = *this;
    f.alias = other;
    return f;
  }
  // Runs `fn` on the decoded member before the record is complete; a refusal is the decoding
  // failure, with the refusal's message alone.
  constexpr Field normalised_by(Normaliser fn) const {
    Field f = *this;
    f.normaliser = fn;
    return f;
  }

  // Decodes the member from `s`, then normalises it.
  template <class Src>
  bool decode_into(Src& s, Owner& owner) const {
    M& target = owner.*member;
    if (!C::decode(s, target)) return false;
    if (normaliser == nullptr) return true;
    Result<M> normalised = normaliser(std::move(target));
    if (!normalised) return s.fail(std::move(normalised.error().message));
    target = std::move(*normalised);
    return true;
  }

  [[nodiscard]] constexpr bool decodes() const { return presence != Presence::EncodeOnly; }
  [[nodiscard]] constexpr bool may_be_left_off() const {
    return presence == Presence::Defaulted || presence == Presence::OptionalWithDefault;
  }
  [[nodiscard]] constexpr bool required() const { return presence == Presence::Required; }

  [[nodiscard]] bool omitted(const Owner& owner) const {
    if (omit == Omit::WhenNone) {
      if constexpr (requires { (owner.*member).has_value(); }) return !(owner.*member).has_value();
    } else if (omit == Omit::WhenEmpty) {
      if constexpr (requires { (owner.*member).empty(); }) return (owner.*member).empty();
    }
    return false;
  }
};

template <class C, class M>
using CodecOr = std::conditional_t<std::is_void_v<C>, Codec<M>, C>;

template <class C = void, class Owner, class M>
constexpr auto required(std::string_view name, M Owner::*member) {
  return Field<Owner, M, CodecOr<C, M>>{name, member, Presence::Required};
}

template <class C = void, class Owner, class M>
constexpr auto defaulted(std::string_view name, M Owner::*member) {
  return Field<Owner, M, CodecOr<C, M>>{name, member, Presence::Defaulted};
}

template <class C = void, class Owner, class T>
constexpr auto optional(std::string_view name, std::optional<T> Owner::*member) {
  return Field<Owner, std::optional<T>, OptionalOf<T, CodecOr<C, T>>>{name, member,
                                                                       Presence::Optional};
}

template <class C = void, class Owner, class T>
constexpr auto optional_with_default(std::string_view name, std::optional<T> Owner::*member) {
  return Field<Owner, std::optional<T>, OptionalOf<T, CodecOr<C, T>>>{
      name, member, Presence::OptionalWithDefault};
}

template <class C = void, class Owner, class M>
constexpr auto encode_only(std::string_view name, M Owner::*member) {
  return Field<Owner, M, CodecOr<C, M>>{name, member, Presence::EncodeOnly};
}

template <class T, class... Fields>
struct RecordDescription {
  using type = T;
  std::string_view name;
  std::tuple<Fields...> fields;
  bool ignore_unknown = false;
  // A check of the decoded record as a whole: a failure text, or nullopt when it passes.
  std::optional<std::string> (*check)(const T&) = nullptr;

  // Unknown keys are skipped (their values unread) instead of refused.
  constexpr RecordDescription ignoring_unknown_keys() const {
    RecordDescription d = *this;
    d.ignore_unknown = true;
    return d;
  }
  constexpr RecordDescription checked_by(std::optional<std::string> (*fn)(const T&)) const {
    RecordDescription d = *this;
    d.check = fn;
    return d;
  }
};

template <class T, class... Fields>
constexpr RecordDescription<T, Fields...> record(std::string_view name, Fields... fields) {
  return RecordDescription<T, Fields...>{name, std::tuple<Fields...>(fields...)};
}

// The texts a record's failures use: "struct X" / "struct variant X::V" and the positional
// "... with N elements".
struct RecordTexts {
  std::string expected;
  std::string positional;
};

template <class T>
struct RecordCodec {
  static constexpr auto desc = description_of<T>();
  static constexpr std::size_t field_count = std::tuple_size_v<decltype(desc.fields)>;

  static constexpr std::size_t key_count = [] {
    std::size_t n = 0;
    std::apply([&](const auto&... f) { ((n += f.decodes() ? 1 : 0), ...); }, desc.fields);
    return n;
  }();

  // Decoded keys in declaration order, and the tuple position of each.
  static constexpr std::array<std::string_view, key_count> names = [] {
    std::array<std::string_view, key_count> out{};
    std::size_t i = 0;
    std::apply([&](const auto&... f) { ((f.decodes() ? void(out[i++] = f.name) : void()), ...); },
               desc.fields);
    return out;
  }();
  static constexpr std::array<std::string_view, key_count> aliases = [] {
    std::array<std::string_view, key_count> out{};
    std::size_t i = 0;
    std::apply([&](const auto&... f) { ((f.decodes() ? void(out[i++] = f.alias) : void()), ...); },
               desc.fields);
    return out;
  }();
  static constexpr std::array<std::size_t, key_count> positions = [] {
    std::array<std::size_t, key_count> out{};
    std::size_t i = 0;
    std::size_t position = 0;
    std::apply(
        [&](const auto&... f) {
          ((f.decodes() ? void(out[i++] = position) : void(), ++position), ...);
        },
        desc.fields);
    return out;
  }();

  static const RecordTexts& texts() {
    static const RecordTexts t = make_texts("struct " + std::string(desc.name));
    return t;
  }
  static RecordTexts make_texts(std::string expected) {
    RecordTexts t;
    t.positional = positional_text(expected, key_count);
    t.expected = std::move(expected);
    return t;
  }

  static int find_key(std::string_view key) {
    for (std::size_t i = 0; i < key_count; ++i) {
      if (names[i] == key || (!aliases[i].empty() && aliases[i] == key)) return static_cast<int>(i);
    }
    return -1;
  }

  template <class Src>
  static bool decode_field(std::size_t position, Src& s, T& out) {
    return [&]<std::size_t... Is>(std::index_sequence<Is...>) {
      bool ok = false;
      static_cast<void>(((position == Is ? (ok = std::get<Is>(desc.fields).decode_into(s, out), true) : false) ||
                         ...));
      return ok;
    }(std::make_index_sequence<field_count>{});
  }

  template <class Src>
  static bool run_check(Src& s, const T& out) {
    if (desc.check != nullptr) {
      if (auto failure = desc.check(out)) return s.fail(std::move(*failure));
    }
    return true;
  }

  // Members from an object. `skip_key` is left out unread (the tag of a tagged record).
  template <class Src>
  static bool decode_object(Src& s, T& out, const RecordTexts&, std::string_view skip_key = {},
                            UnknownKeys unknown_keys = UnknownKeys::as_declared) {
    const bool ignore_unknown =
        unknown_keys == UnknownKeys::as_declared ? desc.ignore_unknown : unknown_keys == UnknownKeys::ignore;
    typename Src::ObjectIter it;
    if (!s.begin_object(it)) return false;
    std::array<bool, key_count + 1> seen{};
    while (true) {
      bool has = false;
      std::string_view key;
      if (!s.next_key(it, has, key)) return false;
      if (!has) break;
      if (!skip_key.empty() && key == skip_key) {
        if (!s.skip_member(it)) return false;
        continue;
      }
      const int index = find_key(key);
      if (index < 0) {
        if (ignore_unknown) {
          if (!s.skip_member(it)) return false;
          continue;
        }
        return s.fail_in_object(unknown_field(key, names));
      }
      if (seen[static_cast<std::size_t>(index)]) {
        return s.fail_in_object(duplicate_field(names[static_cast<std::size_t>(index)]));
      }
      seen[static_cast<std::size_t>(index)] = true;
      if (!s.with_member(it, [&](auto& member) {
            return decode_field(positions[static_cast<std::size_t>(index)], member, out);
          })) {
        return false;
      }
    }
    for (std::size_t i = 0; i < key_count; ++i) {
      if (!seen[i] && is_required(positions[i])) return s.fail_in_object(missing_field(names[i]));
    }
    if (!s.end_object(it)) return false;
    return run_check(s, out);
  }

  // Members from array elements, continuing an array the caller has begun.
  template <class Src>
  static bool decode_elements(Src& s, typename Src::ArrayIter& it, T& out, const RecordTexts& texts) {
    for (std::size_t i = 0; i < key_count; ++i) {
      bool has = false;
      if (!s.next_element(it, has)) return false;
      if (!has) {
        if (may_be_left_off(positions[i])) continue;
        return s.fail_in_array(invalid_length(i, texts.positional));
      }
      if (!s.with_element(it, [&](auto& element) { return decode_field(positions[i], element, out); })) {
        return false;
      }
    }
    return true;
  }

  template <class Src>
  static bool decode_with(Src& s, T& out, const RecordTexts& texts) {
    Shape shape{};
    if (!s.shape(shape)) return false;
    if (shape == Shape::Object) return decode_object(s, out, texts);
    if (shape == Shape::Array) {
      typename Src::ArrayIter it;
      if (!s.begin_array(it)) return false;
      if (!decode_elements(s, it, out, texts)) return false;
      if (!s.end_array(it)) return false;
      return run_check(s, out);
    }
    return s.invalid_type(texts.expected);
  }

  template <class Src>
  static bool decode(Src& s, T& out) {
    return decode_with(s, out, texts());
  }

  static bool is_required(std::size_t position) {
    return field_flag(position, [](const auto& f) { return f.required(); });
  }
  static bool may_be_left_off(std::size_t position) {
    return field_flag(position, [](const auto& f) { return f.may_be_left_off(); });
  }
  template <class Pred>
  static bool field_flag(std::size_t position, Pred&& pred) {
    return [&]<std::size_t... Is>(std::index_sequence<Is...>) {
      bool result = false;
      static_cast<void>(((position == Is ? (result = pred(std::get<Is>(desc.fields)), true) : false) || ...));
      return result;
    }(std::make_index_sequence<field_count>{});
  }

  // Every member's key text `,"name":` laid out once at compile time; a member written first
  // skips the comma. Member names are plain identifiers that need no escaping.
  static constexpr std::size_t key_text_length = [] {
    std::size_t n = 0;
    std::apply([&](const auto&... f) { ((n += f.name.size() + 4), ...); }, desc.fields);
    return n;
  }();
  static constexpr std::array<std::size_t, field_count + 1> key_offsets = [] {
    std::array<std::size_t, field_count + 1> out{};
    std::size_t i = 0;
    std::size_t offset = 0;
    std::apply([&](const auto&... f) { ((out[i++] = offset, offset += f.name.size() + 4), ...); },
               desc.fields);
    out[field_count] = offset;
    return out;
  }();
  static constexpr std::array<char, key_text_length + 1> key_text = [] {
    std::array<char, key_text_length + 1> out{};
    std::size_t i = 0;
    auto put = [&](std::string_view name) {
      out[i++] = ',';
      out[i++] = '"';
      for (char c : name) {
        if (c == '"' || c == '\\' || static_cast<unsigned char>(c) < 0x20) {
          throw "a member name must not need escaping";
        }
        out[i++] = c;
      }
      out[i++] = '"';
      out[i++] = ':';
    };
    std::apply([&](const auto&... f) { (put(f.name), ...); }, desc.fields);
    return out;
  }();

  // Writes the members, each preceded by a comma unless it is the first written.
  static void encode_members(std::string& out, const T& value, bool first) {
    [&]<std::size_t... Is>(std::index_sequence<Is...>) {
      (
          [&] {
            const auto& f = std::get<Is>(desc.fields);
            if (f.omitted(value)) return;
            const std::size_t begin = key_offsets[Is] + (first ? 1 : 0);
            out.append(key_text.data() + begin, key_offsets[Is + 1] - begin);
            first = false;
            std::remove_cvref_t<decltype(f)>::codec::encode(out, value.*(f.member));
          }(),
          ...);
    }(std::make_index_sequence<field_count>{});
  }

  static void encode(std::string& out, const T& value) {
    out.push_back('{');
    encode_members(out, value, true);
    out.push_back('}');
  }
};

// ---------------------------------------------------------------------------------------
// Enumerations by name

template <class E, std::size_t N>
struct EnumerationDescription {
  using type = E;
  std::string_view name;
  std::array<E, N> values;
  std::array<std::string_view, N> wire_names;
};

template <class E, std::size_t N>
constexpr EnumerationDescription<E, N> enumeration(std::string_view name,
                                                   const std::pair<E, std::string_view> (&names)[N]) {
  EnumerationDescription<E, N> d{name, {}, {}};
  for (std::size_t i = 0; i < N; ++i) {
    d.values[i] = names[i].first;
    d.wire_names[i] = names[i].second;
  }
  return d;
}

template <class E>
struct EnumerationCodec {
  static constexpr auto desc = description_of<E>();

  template <class Src>
  static bool decode(Src& s, E& out) {
    return s.decode_keyed(desc.wire_names, [&](std::size_t index, bool has_payload, auto& payload) {
      if (has_payload && !detail::decode_unit(payload)) return false;
      out = desc.values[index];
      return true;
    });
  }
  static std::string_view wire_name(E value) {
    for (std::size_t i = 0; i < desc.values.size(); ++i) {
      if (desc.values[i] == value) return desc.wire_names[i];
    }
    return {};
  }
  static void encode(std::string& out, E value) { append_string(out, wire_name(value)); }
};

// The wire name of an enumeration value (empty for a value without one).
template <class E>
std::string_view wire_name(E value) {
  return EnumerationCodec<E>::wire_name(value);
}

// ---------------------------------------------------------------------------------------
// Variants: internally tagged, single-key and untagged enumerations over std::variant.

// A copy of a variant or variant-set description with another unknown-key policy.
template <class Description>
constexpr Description with_unknown_keys(Description d, UnknownKeys policy) {
  d.unknown_keys = policy;
  return d;
}

template <class Alt>
struct VariantDescription {
  using type = Alt;
  std::string_view wire;
  // The variant's name in "struct variant X::V"; when empty, the PascalCase of the wire name.
  std::string_view name;
  bool unit = false;
  UnknownKeys unknown_keys = UnknownKeys::as_declared;

  // Overrides, for this variant, what its record and the set do with unknown keys.
  constexpr VariantDescription ignoring_unknown_keys() const { return with_unknown_keys(*this, UnknownKeys::ignore); }
  constexpr VariantDescription refusing_unknown_keys() const { return with_unknown_keys(*this, UnknownKeys::refuse); }
};

// A variant with members (a described record, or in a single-key enumeration any one value).
template <class Alt>
constexpr VariantDescription<Alt> variant(std::string_view wire, std::string_view name = {}) {
  return {wire, name, false};
}
// A variant without members (its type is an empty struct).
template <class Alt>
constexpr VariantDescription<Alt> unit_variant(std::string_view wire, std::string_view name = {}) {
  return {wire, name, true};
}

enum class VariantForm : std::uint8_t { InternallyTagged, SingleKey, Untagged };

template <class V, VariantForm Form, class... Alts>
struct VariantSetDescription {
  using type = V;
  std::string_view name;
  std::string_view tag;  // internally tagged only
  std::tuple<VariantDescription<Alts>...> variants;
  // Internally tagged only: what the variant records do with unknown keys, unless a variant
  // says otherwise.
  UnknownKeys unknown_keys = UnknownKeys::as_declared;

  constexpr VariantSetDescription ignoring_unknown_keys() const { return with_unknown_keys(*this, UnknownKeys::ignore); }
  constexpr VariantSetDescription refusing_unknown_keys() const { return with_unknown_keys(*this, UnknownKeys::refuse); }
};

template <class V, class... Alts>
constexpr auto tagged(std::string_view name, std::string_view tag,
                      VariantDescription<Alts>... variants) {
  return VariantSetDescription<V, VariantForm::InternallyTagged, Alts...>{name, tag, {variants...}};
}

template <class V, class... Alts>
constexpr auto single_key(std::string_view name, VariantDescription<Alts>... variants) {
  return VariantSetDescription<V, VariantForm::SingleKey, Alts...>{name, {}, {variants...}};
}

template <class V>
struct UntaggedDescription {
  using type = V;
  std::string_view name;
};

// Alternatives are tried in the order of the std::variant.
template <class V>
constexpr UntaggedDescription<V> untagged(std::string_view name) {
  return {name};
}

template <class V>
struct VariantSetCodec {
  static constexpr auto desc = description_of<V>();
  static constexpr std::size_t count = std::tuple_size_v<decltype(desc.variants)>;
  static constexpr auto kForm = [] {
    return []<VariantForm F, class... As>(const VariantSetDescription<V, F, As...>&) {
      return F;
    }(desc);
  }();

  static constexpr std::array<std::string_view, count> wire_names = [] {
    std::array<std::string_view, count> out{};
    std::size_t i = 0;
    std::apply([&](const auto&... v) { ((out[i++] = v.wire), ...); }, desc.variants);
    return out;
  }();
  static constexpr std::array<bool, count> units = [] {
    std::array<bool, count> out{};
    std::size_t i = 0;
    std::apply([&](const auto&... v) { ((out[i++] = v.unit), ...); }, desc.variants);
    return out;
  }();

  template <class Alt>
  static constexpr std::size_t index_of() {
    std::size_t found = 0;
    [&]<std::size_t... Is>(std::index_sequence<Is...>) {
      static_cast<void>(((std::is_same_v<typename std::tuple_element_t<Is, decltype(desc.variants)>::type, Alt>
            ? void(found = Is)
            : void()),
       ...));
    }(std::make_index_sequence<count>{});
    return found;
  }

  static const std::string& expected_text() {
    static const std::string text = "internally tagged enum " + std::string(desc.name);
    return text;
  }
  template <std::size_t I>
  static const RecordTexts& variant_texts() {
    using Alt = typename std::tuple_element_t<I, decltype(desc.variants)>::type;
    const auto& v = std::get<I>(desc.variants);
    static const RecordTexts texts = RecordCodec<Alt>::make_texts(
        "struct variant " + std::string(desc.name) + "::" +
        (v.name.empty() ? variant_display_name(v.wire) : std::string(v.name)));
    return texts;
  }
  template <std::size_t I>
  static constexpr UnknownKeys variant_unknown_keys() {
    const auto& v = std::get<I>(desc.variants);
    return v.unknown_keys != UnknownKeys::as_declared ? v.unknown_keys : desc.unknown_keys;
  }

  // Calls f(std::integral_constant<I>) for the variant at runtime position `index`.
  template <class F>
  static bool visit_index(std::size_t index, F&& f) {
    return [&]<std::size_t... Is>(std::index_sequence<Is...>) {
      bool ok = false;
      static_cast<void>(((index == Is ? (ok = f(std::integral_constant<std::size_t, Is>{}), true) : false) || ...));
      return ok;
    }(std::make_index_sequence<count>{});
  }

  template <class Src>
  static bool decode(Src& s, V& out) {
    if constexpr (kForm == VariantForm::InternallyTagged) {
      return s.decode_tagged(
          desc.tag, wire_names, expected_text(),
          [&](std::size_t index) {
            if (!units[index]) return false;
            visit_index(index, [&](auto I) {
              using Alt = typename std::tuple_element_t<I, decltype(desc.variants)>::type;
              out.template emplace<Alt>();
              return true;
            });
            return true;
          },
          [&](std::size_t index, auto& src, std::string_view skip_key) {
            return visit_index(index, [&](auto I) {
              using Alt = typename std::tuple_element_t<I, decltype(desc.variants)>::type;
              if constexpr (units[I]) {
                return false;
              } else {
                Alt value{};
                if (!RecordCodec<Alt>::decode_object(src, value, variant_texts<I>(), skip_key,
                                                     variant_unknown_keys<I>())) {
                  return false;
                }
                out.template emplace<Alt>(std::move(value));
                return true;
              }
            });
          },
          [&](std::size_t index, auto& src, auto& it) {
            return visit_index(index, [&](auto I) {
              using Alt = typename std::tuple_element_t<I, decltype(desc.variants)>::type;
              if constexpr (units[I]) {
                return false;
              } else {
                Alt value{};
                if (!RecordCodec<Alt>::decode_elements(src, it, value, variant_texts<I>())) {
                  return false;
                }
                if (!RecordCodec<Alt>::run_check(src, value)) return false;
                out.template emplace<Alt>(std::move(value));
                return true;
              }
            });
          });
    } else {
      return s.decode_keyed(wire_names, [&](std::size_t index, bool has_payload, auto& payload) {
        return visit_index(index, [&](auto I) {
          using Alt = typename std::tuple_element_t<I, decltype(desc.variants)>::type;
          if constexpr (units[I]) {
            if (has_payload && !detail::decode_unit(payload)) return false;
            out.template emplace<Alt>();
            return true;
          } else {
            if (!has_payload) return payload.fail(invalid_type("unit variant", "newtype variant"));
            Alt value{};
            if (!Codec<Alt>::decode(payload, value)) return false;
            out.template emplace<Alt>(std::move(value));
            return true;
          }
        });
      });
    }
  }

  static void encode(std::string& out, const V& value) {
    std::apply(
        [&](const auto&... v) {
          (
              [&] {
                using Alt = typename std::remove_cvref_t<decltype(v)>::type;
                const Alt* alt = std::get_if<Alt>(&value);
                if (alt == nullptr) return;
                constexpr bool unit = std::get<index_of<Alt>()>(desc.variants).unit;
                if constexpr (kForm == VariantForm::InternallyTagged) {
                  out.push_back('{');
                  append_string(out, desc.tag);
                  out.push_back(':');
                  append_string(out, v.wire);
                  if constexpr (!unit) RecordCodec<Alt>::encode_members(out, *alt, false);
                  out.push_back('}');
                } else if constexpr (unit) {
                  append_string(out, v.wire);
                } else {
                  out.push_back('{');
                  append_string(out, v.wire);
                  out.push_back(':');
                  Codec<Alt>::encode(out, *alt);
                  out.push_back('}');
                }
              }(),
              ...);
        },
        desc.variants);
  }
};

template <class V>
struct UntaggedCodec {
  static constexpr auto desc = description_of<V>();
  static constexpr std::size_t count = std::variant_size_v<V>;

  template <class Src>
  static bool decode(Src& s, V& out) {
    return s.decode_untagged(count, desc.name, [&](std::size_t index, auto& src) {
      return [&]<std::size_t... Is>(std::index_sequence<Is...>) {
        bool ok = false;
        static_cast<void>(((index == Is ? (ok = try_alternative<Is>(src, out), true) : false) || ...));
        return ok;
      }(std::make_index_sequence<count>{});
    });
  }
  template <std::size_t I, class Src>
  static bool try_alternative(Src& s, V& out) {
    using Alt = std::variant_alternative_t<I, V>;
    Alt value{};
    if (!Codec<Alt>::decode(s, value)) return false;
    out.template emplace<I>(std::move(value));
    return true;
  }
  static void encode(std::string& out, const V& value) {
    std::visit([&](const auto& alt) { Codec<std::remove_cvref_t<decltype(alt)>>::encode(out, alt); },
               value);
  }
};

// ---------------------------------------------------------------------------------------
// Described types pick their codec from the kind of description.

namespace detail {
template <class D>
struct DescribedCodecFor;
template <class T, class... Fields>
struct DescribedCodecFor<RecordDescription<T, Fields...>> {
  using type = RecordCodec<T>;
};
template <class E, std::size_t N>
struct DescribedCodecFor<EnumerationDescription<E, N>> {
  using type = EnumerationCodec<E>;
};
template <class V, VariantForm F, class... Alts>
struct DescribedCodecFor<VariantSetDescription<V, F, Alts...>> {
  using type = VariantSetCodec<V>;
};
template <class V>
struct DescribedCodecFor<UntaggedDescription<V>> {
  using type = UntaggedCodec<V>;
};
}  // namespace detail

template <Described T>
struct Codec<T> : detail::DescribedCodecFor<decltype(description_of<T>())>::type {};

// ---------------------------------------------------------------------------------------
// Entry points

// The options of one decoding family.
struct DecodeRules {
  NullWord null_word = NullWord::null;
};
// The JSON wire types' own records: stored payloads, results, most AI replies.
inline constexpr DecodeRules wire_type_rules{};
// Command inputs, and the AI replies that are read by the same rules.
inline constexpr DecodeRules command_input_rules{.null_word = NullWord::unit_value};

// Decodes T from an already-parsed value (command arguments, AI replies).
template <class T>
std::expected<T, JsonDecodeError> decode(const Value& value, DecodeRules rules = wire_type_rules) {
  ValueDecodeState state;
  state.null_word = rules.null_word;
  ValueSource source(value, state);
  T out{};
  if (!Codec<T>::decode(source, out)) return std::unexpected(std::move(state.error));
  return out;
}

// Decodes T straight from JSON text (stored payloads); failures carry their position.
template <class T>
std::expected<T, JsonDecodeError> decode_text(std::string_view text, DecodeRules rules = wire_type_rules) {
  TextReader reader(text);
  reader.set_null_word(rules.null_word);
  TextSource source(reader);
  T out{};
  if (!Codec<T>::decode(source, out) || !reader.finish()) {
    if (!reader.failed()) reader.fail(std::string(syntax::trailing_characters));
    return std::unexpected(reader.take_error());
  }
  return out;
}

// Appends the compact encoding of `value` to `out`.
template <class T>
void encode_into(std::string& out, const T& value) {
  Codec<T>::encode(out, value);
}

template <class T>
std::string encode(const T& value) {
  std::string out;
  out.reserve(128);  // most records are small; skips the first few regrowths
  Codec<T>::encode(out, value);
  return out;
}

// The encoding of `value`, or nothing when one of its texts is not UTF-8 (the plain encoding
// would hold U+FFFD in its place). For stored digests and checkpoints, which must not change
// what they describe.
template <class T>
std::optional<std::string> encode_exact(const T& value) {
  const std::uint64_t before = replaced_sequence_count();
  std::string out = encode(value);
  if (replaced_sequence_count() != before) return std::nullopt;
  return out;
}

// The encoding of `value` as a JSON value, for callers that need one.
template <class T>
Value to_value(const T& value) {
  auto parsed = parse(encode(value));
  return parsed ? std::move(*parsed) : Value();
}

}  // namespace tamrel::json
