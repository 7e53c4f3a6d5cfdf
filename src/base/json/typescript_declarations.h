// TypeScript declarations of described records, read from the same `describe_json`
// declarations that the record codec decodes and encodes with, so that the front end's types
// cannot drift from what the back end reads and writes:
//   - a record becomes `export interface Name { … }` with its keys in declared order: a
//     required member as `key: T`, an optional one as `key?: T | null` (absent or null mean
//     none), a defaulted or encode-only one as `key?: T`;
//   - an enumeration by name becomes a union of its wire names;
//   - an internally tagged set becomes a discriminated union `({ tag: "wire" } & Variant) | …`,
//     a single-key set `{ "wire": T } | "unit"`, an untagged set the union of its alternatives;
//   - scalars map to boolean, number and string, free JSON to `JsonValue`, std::optional<T> to
//     `T | null`, lists to `T[]`, tuples to `[A, B]`, string maps to `Record<string, T>`.
// A member read through a codec of its own that this file does not know is typed `unknown`,
// which accepts anything and so never claims more than the codec checks.
//
// A TypeScriptDeclarations collects the named declarations that the types it was asked about
// need, each once, in the order first needed. Not thread-safe; one per generator run.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "base/json/codec.h"

namespace tamrel::json {

class TypeScriptDeclarations {
 public:
  // The TypeScript type text of T, declaring the named types it uses.
  template <class T>
  std::string type_of();

  // The TypeScript text of values that codec class C reads and writes.
  template <class C>
  std::string type_of_codec();

  // Every declaration made so far, each followed by an empty line.
  [[nodiscard]] std::string text() const;
  [[nodiscard]] std::size_t size() const { return order_.size(); }

 private:
  // Reserves `name` for the type identified by `identity`; answers the name to use (a second
  // type with the same name gets a numbered one) and whether the caller must declare it now.
  std::pair<std::string, bool> reserve(std::string_view name, const void* identity);
  void define(const std::string& name, std::string declaration);

  template <class T, class... Fields>
  std::string declare_record(const RecordDescription<T, Fields...>& description);
  template <class E, std::size_t N>
  std::string declare_enumeration(const EnumerationDescription<E, N>& description);
  template <class V, VariantForm Form, class... Alts>
  std::string declare_variants(const VariantSetDescription<V, Form, Alts...>& description);
  template <class V>
  std::string declare_untagged(const UntaggedDescription<V>& description);

  template <class Field>
  std::string member_line(const Field& field);

  struct Entry {
    const void* identity = nullptr;
    std::string declaration;
  };
  std::map<std::string, Entry, std::less<>> declared_;
  std::map<const void*, std::string> names_;
  std::vector<std::string> order_;
};

namespace typescript_detail {

// One address per type, so that two types of the same described name are told apart.
template <class T>
inline constexpr char kIdentity = 0;

template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};
template <class T>
struct IsVector : std::false_type {};
template <class T>
struct IsVector<std::vector<T>> : std::true_type {};
template <class T>
struct IsArray : std::false_type {};
template <class T, std::size_t N>
struct IsArray<std::array<T, N>> : std::true_type {};
template <class T>
struct IsTuple : std::false_type {};
template <class... Ts>
struct IsTuple<std::tuple<Ts...>> : std::true_type {};
template <class T>
struct IsStringMap : std::false_type {};
template <class T>
struct IsStringMap<std::map<std::string, T>> : std::true_type {};

// Which codec class a field names, so that the type can be read back from it.
template <class C>
struct CodecShape {
  static constexpr int kind = 0;  // unknown
};
template <class T, class E>
struct CodecShape<Codec<T, E>> {
  static constexpr int kind = 1;  // the codec of a type
  using type = T;
};
template <class T, class Inner>
struct CodecShape<OptionalOf<T, Inner>> {
  static constexpr int kind = 2;
  using inner = Inner;
};
template <class T, class Inner>
struct CodecShape<SequenceOf<T, Inner>> {
  static constexpr int kind = 3;
  using inner = Inner;
};
template <class Wire, auto Convert, auto Back>
struct CodecShape<ConvertedFrom<Wire, Convert, Back>> {
  static constexpr int kind = 4;
  using wire = Wire;
};
template <>
struct CodecShape<Usize> {
  static constexpr int kind = 5;
};

// A union written inside a list or beside another union needs brackets.
inline std::string bracketed(const std::string& type) {
  return type.find(' ') == std::string::npos ? type : "(" + type + ")";
}

// A member name as TypeScript reads it: plain when it is an identifier, quoted otherwise.
std::string property_name(std::string_view name);
// A string literal type.
std::string string_literal(std::string_view text);
// `T | null`, without doubling a null already there.
std::string nullable(const std::string& type);

}  // namespace typescript_detail

template <class T>
std::string TypeScriptDeclarations::type_of() {
  using namespace typescript_detail;
  if constexpr (std::is_same_v<T, bool>) {
    return "boolean";
  } else if constexpr (std::is_arithmetic_v<T>) {
    return "number";
  } else if constexpr (std::is_same_v<T, std::string> || std::is_same_v<T, JsonText>) {
    return "string";
  } else if constexpr (std::is_same_v<T, Value>) {
    return "JsonValue";
  } else if constexpr (std::is_void_v<T> || std::is_same_v<T, std::monostate>) {
    return "null";
  } else if constexpr (Described<T>) {
    constexpr auto description = description_of<T>();
    if constexpr (requires { description.fields; }) {
      return declare_record(description);
    } else if constexpr (requires { description.wire_names; }) {
      return declare_enumeration(description);
    } else if constexpr (requires { description.variants; }) {
      return declare_variants(description);
    } else {
      return declare_untagged(description);
    }
  } else if constexpr (IsOptional<T>::value) {
    return nullable(type_of<typename T::value_type>());
  } else if constexpr (IsVector<T>::value || IsArray<T>::value) {
    return bracketed(type_of<typename T::value_type>()) + "[]";
  } else if constexpr (IsTuple<T>::value) {
    return [this]<class... Ts>(std::tuple<Ts...>*) {
      std::string out = "[";
      bool first = true;
      ((out += (first ? "" : ", ") + type_of<Ts>(), first = false), ...);
      return out + "]";
    }(static_cast<T*>(nullptr));
  } else if constexpr (IsStringMap<T>::value) {
    return "Record<string, " + type_of<typename T::mapped_type>() + ">";
  } else {
    return "unknown";
  }
}

template <class C>
std::string TypeScriptDeclarations::type_of_codec() {
  using Shape = typescript_detail::CodecShape<C>;
  if constexpr (Shape::kind == 1) {
    return type_of<typename Shape::type>();
  } else if constexpr (Shape::kind == 2) {
    return typescript_detail::nullable(type_of_codec<typename Shape::inner>());
  } else if constexpr (Shape::kind == 3) {
    return typescript_detail::bracketed(type_of_codec<typename Shape::inner>()) + "[]";
  } else if constexpr (Shape::kind == 4) {
    return type_of<typename Shape::wire>();
  } else if constexpr (Shape::kind == 5) {
    return "number";
  } else {
    return "unknown";
  }
}

template <class Field>
std::string TypeScriptDeclarations::member_line(const Field& field) {
  std::string type = type_of_codec<typename Field::codec>();
  std::string line = "  " + typescript_detail::property_name(field.name);
  switch (field.presence) {
    case Presence::Required:
      line += field.omit == Omit::Never ? ": " + type : "?: " + type;
      break;
    case Presence::Optional:
    case Presence::OptionalWithDefault:
      line += "?: " + typescript_detail::nullable(type);
      break;
    case Presence::Defaulted:
    case Presence::EncodeOnly:
      line += "?: " + type;
      break;
  }
  return line + ";\n";
}

template <class T, class... Fields>
std::string TypeScriptDeclarations::declare_record(const RecordDescription<T, Fields...>& description) {
  auto [name, fresh] = reserve(description.name, &typescript_detail::kIdentity<T>);
  if (!fresh) return name;
  std::string body = "export interface " + name + " {\n";
  std::apply([&](const auto&... field) { ((body += member_line(field)), ...); }, description.fields);
  body += "}\n";
  define(name, std::move(body));
  return name;
}

template <class E, std::size_t N>
std::string TypeScriptDeclarations::declare_enumeration(const EnumerationDescription<E, N>& description) {
  auto [name, fresh] = reserve(description.name, &typescript_detail::kIdentity<E>);
  if (!fresh) return name;
  std::string body = "export type " + name + " =";
  if (N == 0) body += " never";
  for (std::string_view wire : description.wire_names) body += "\n  | " + typescript_detail::string_literal(wire);
  define(name, body + ";\n");
  return name;
}

template <class V, VariantForm Form, class... Alts>
std::string TypeScriptDeclarations::declare_variants(const VariantSetDescription<V, Form, Alts...>& description) {
  auto [name, fresh] = reserve(description.name, &typescript_detail::kIdentity<V>);
  if (!fresh) return name;
  std::vector<std::string> arms;
  std::apply(
      [&](const auto&... variant) {
        (
            [&] {
              using Alt = typename std::remove_cvref_t<decltype(variant)>::type;
              const std::string wire = typescript_detail::string_literal(variant.wire);
              if constexpr (Form == VariantForm::InternallyTagged) {
                const std::string tag = "{ " + typescript_detail::property_name(description.tag) + ": " + wire + " }";
                arms.push_back(variant.unit ? tag : "(" + tag + " & " + type_of<Alt>() + ")");
              } else if constexpr (Form == VariantForm::SingleKey) {
                arms.push_back(variant.unit ? wire : "{ " + wire + ": " + type_of<Alt>() + " }");
              } else {
                arms.push_back(type_of<Alt>());
              }
            }(),
            ...);
      },
      description.variants);
  std::string body = "export type " + name + " =";
  if (arms.empty()) body += " never";
  for (const std::string& arm : arms) body += "\n  | " + arm;
  define(name, body + ";\n");
  return name;
}

template <class V>
std::string TypeScriptDeclarations::declare_untagged(const UntaggedDescription<V>& description) {
  auto [name, fresh] = reserve(description.name, &typescript_detail::kIdentity<V>);
  if (!fresh) return name;
  std::string body = "export type " + name + " =";
  [&]<std::size_t... I>(std::index_sequence<I...>) {
    ((body += "\n  | " + type_of<std::variant_alternative_t<I, V>>()), ...);
  }(std::make_index_sequence<std::variant_size_v<V>>{});
  define(name, body + ";\n");
  return name;
}

}  // namespace tamrel::json
