// JsonDecodeError is the one failure of a JSON read or decode: an English text in the fixed
// forms below and, when the input was JSON text, the 1-based line and column at which the
// reader stopped. The builders here produce the exact texts that callers and stored
// diagnostics rely on. Pure functions; any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace tamrel::json {

class Value;

struct JsonDecodeError {
  std::string reason;       // the failure text without its position
  std::size_t line = 0;     // 1-based; 0 when the input was an already-parsed value
  std::size_t column = 0;

  [[nodiscard]] bool has_position() const { return line != 0; }
  // The text callers show or log: the reason, then " at line L column C" when positioned.
  [[nodiscard]] std::string message() const;

  friend bool operator==(const JsonDecodeError&, const JsonDecodeError&) = default;
};

// Syntax texts of the JSON text reader.
namespace syntax {
inline constexpr std::string_view eof_value = "EOF while parsing a value";
inline constexpr std::string_view eof_list = "EOF while parsing a list";
inline constexpr std::string_view eof_object = "EOF while parsing an object";
inline constexpr std::string_view eof_string = "EOF while parsing a string";
inline constexpr std::string_view expected_colon = "expected `:`";
inline constexpr std::string_view expected_list_comma_or_end = "expected `,` or `]`";
inline constexpr std::string_view expected_object_comma_or_end = "expected `,` or `}`";
inline constexpr std::string_view expected_ident = "expected ident";
inline constexpr std::string_view expected_value = "expected value";
inline constexpr std::string_view invalid_escape = "invalid escape";
inline constexpr std::string_view invalid_number = "invalid number";
inline constexpr std::string_view number_out_of_range = "number out of range";
inline constexpr std::string_view invalid_unicode = "invalid unicode code point";
inline constexpr std::string_view control_character =
    "control character (\\u0000-\\u001F) found while parsing a string";
inline constexpr std::string_view key_must_be_string = "key must be a string";
inline constexpr std::string_view lone_leading_surrogate = "lone leading surrogate in hex escape";
inline constexpr std::string_view unexpected_end_of_hex_escape = "unexpected end of hex escape";
inline constexpr std::string_view trailing_comma = "trailing comma";
inline constexpr std::string_view trailing_characters = "trailing characters";
inline constexpr std::string_view recursion_limit = "recursion limit exceeded";
}  // namespace syntax

// How failure texts name JSON null. Records of the JSON wire types say "null"; command inputs,
// and the AI replies read by the same rules, say "unit value". Each decoding family picks one.
enum class NullWord : std::uint8_t { null, unit_value };

// Descriptions of offending values ("null" or "unit value", "boolean `true`", "integer `5`",
// "floating point `2.0`", "string \"abc\"", "sequence", "map"). A string's text is escaped as
// the writer escapes it: a backslash before quotes and backslashes, the short escapes for
// backspace, tab, line feed, form feed and carriage return, "\u00XX" for other control bytes.
std::string describe_null(NullWord word = NullWord::null);
std::string describe_bool(bool value);
std::string describe_u64(std::uint64_t value);
std::string describe_i64(std::int64_t value);
std::string describe_f64(double value);
std::string describe_string(std::string_view value);
std::string describe_value(const Value& value, NullWord null_word = NullWord::null);

// Lists of names: "`a`", "`a` or `b`", "one of `a`, `b`, `c`".
std::string name_list(std::span<const std::string_view> names);

// The decoding failure texts.
std::string invalid_type(std::string_view unexpected, std::string_view expected);
std::string invalid_value(std::string_view unexpected, std::string_view expected);
std::string invalid_length(std::size_t length, std::string_view expected);
std::string missing_field(std::string_view name);
std::string duplicate_field(std::string_view name);
std::string unknown_field(std::string_view key, std::span<const std::string_view> expected);
std::string unknown_variant(std::string_view name, std::span<const std::string_view> expected);
std::string untagged_mismatch(std::string_view enum_name);

// The name a variant shows in "struct variant X::V" when its description gives none: the
// PascalCase of its wire name ("put" → "Put", "study_guide" → "StudyGuide", "local-network" →
// "LocalNetwork", "documentPage" → "DocumentPage").
std::string variant_display_name(std::string_view wire);

// "struct X with N elements" / "struct X with 1 element".
std::string positional_text(std::string_view record_text, std::size_t count);

}  // namespace tamrel::json
