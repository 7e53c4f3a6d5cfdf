// JSON codecs for the canonical records that must be read more strictly than the record codec's
// defaults: enumerations written as one exact word (no single-key object form), and records or
// tagged records that only an object may carry (no positional array form). They plug into the
// record codec of base/json as ordinary codecs. Stateless; any thread.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "base/json/codec.h"

namespace tamrel::document_canonical {

// The words of an enumeration, in enumeration order; `name` is used in failure texts.
template <class E, std::size_t N>
struct WordTable {
  std::string_view name;
  std::array<std::pair<E, std::string_view>, N> entries;

  [[nodiscard]] constexpr std::string_view word(E value) const {
    for (const auto& [entry, text] : entries) {
      if (entry == value) return text;
    }
    return {};
  }
  [[nodiscard]] constexpr std::optional<E> find(std::string_view text) const {
    for (const auto& [entry, word_text] : entries) {
      if (word_text == text) return entry;
    }
    return std::nullopt;
  }
  [[nodiscard]] constexpr std::array<std::string_view, N> words() const {
    std::array<std::string_view, N> out{};
    for (std::size_t i = 0; i < N; ++i) out[i] = entries[i].second;
    return out;
  }
};

// An enumeration read from exactly one of its words; anything else is an unknown variant that
// lists every word.
template <const auto& Table>
struct WordCodec {
  static constexpr auto words = Table.words();

  template <class Src, class E>
  static bool decode(Src& s, E& out) {
    json::Shape shape{};
    if (!s.shape(shape)) return false;
    if (shape != json::Shape::String) return s.invalid_type("variant identifier");
    std::string scratch;
    std::string_view text;
    if (!s.read_string(scratch, text)) return false;
    const auto found = Table.find(text);
    if (!found) return s.fail(json::unknown_variant(text, words));
    out = *found;
    return true;
  }
  template <class E>
  static void encode(std::string& out, E value) {
    json::append_string(out, Table.word(value));
  }
};

// A described record or internally tagged record read only from a JSON object.
template <class T, class Inner = typename json::detail::DescribedCodecFor<decltype(json::description_of<T>())>::type>
struct ObjectOnlyCodec {
  template <class Src>
  static bool decode(Src& s, T& out) {
    json::Shape shape{};
    if (!s.shape(shape)) return false;
    if (shape != json::Shape::Object) return s.invalid_type(expected());
    return Inner::decode(s, out);
  }
  static void encode(std::string& out, const T& value) { Inner::encode(out, value); }

 private:
  static const std::string& expected() {
    static constexpr auto description = json::description_of<T>();
    static const std::string text =
        (requires { description.tag; } ? "internally tagged enum " : "struct ") + std::string(description.name);
    return text;
  }
};

}  // namespace tamrel::document_canonical
