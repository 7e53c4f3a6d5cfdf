#include "base/json/decode_error.h"

#include <fmt/format.h>

#include "base/json/number_format.h"
#include "base/json/value.h"

namespace tamrel::json {

std::string JsonDecodeError::message() const {
  if (line == 0) return reason;
  return fmt::format("{} at line {} column {}", reason, line, column);
}

std::string describe_null(NullWord word) { return word == NullWord::unit_value ? "unit value" : "null"; }

std::string describe_bool(bool value) { return value ? "boolean `true`" : "boolean `false`"; }

std::string describe_u64(std::uint64_t value) { return fmt::format("integer `{}`", value); }

std::string describe_i64(std::int64_t value) { return fmt::format("integer `{}`", value); }

std::string describe_f64(double value) {
  std::string out = "floating point `";
  append_f64(out, value);
  out.push_back('`');
  return out;
}

std::string describe_string(std::string_view value) {
  std::string out = "string \"";
  for (unsigned char c : value) {
    switch (c) {
      case '"':
        out.append("\\\"");
        break;
      case '\\':
        out.append("\\\\");
        break;
      case '\b':
        out.append("\\b");
        break;
      case '\t':
        out.append("\\t");
        break;
      case '\n':
        out.append("\\n");
        break;
      case '\f':
        out.append("\\f");
        break;
      case '\r':
        out.append("\\r");
        break;
      default:
        if (c < 0x20) {
          out.append(fmt::format("\\u{:04x}", c));
        } else {
          out.push_back(static_cast<char>(c));
        }
    }
  }
  out.push_back('"');
  return out;
}

std::string describe_value(const Value& value, NullWord null_word) {
  switch (value.kind()) {
    case Value::Kind::Null:
      return describe_null(null_word);
    case Value::Kind::Bool:
      return describe_bool(value.as_bool());
    case Value::Kind::Unsigned:
      return describe_u64(value.as_u64());
    case Value::Kind::Signed:
      return describe_i64(value.as_i64());
    case Value::Kind::Float:
      return describe_f64(value.as_f64());
    case Value::Kind::String:
      return describe_string(value.as_string());
    case Value::Kind::Array:
      return "sequence";
    case Value::Kind::Object:
      return "map";
  }
  return "unknown";
}

std::string name_list(std::span<const std::string_view> names) {
  std::string out;
  switch (names.size()) {
    case 0:
      break;
    case 1:
      out = fmt::format("`{}`", names[0]);
      break;
    case 2:
      out = fmt::format("`{}` or `{}`", names[0], names[1]);
      break;
    default:
      out = "one of ";
      for (std::size_t i = 0; i < names.size(); ++i) {
        if (i > 0) out.append(", ");
        out.push_back('`');
        out.append(names[i]);
        out.push_back('`');
      }
  }
  return out;
}

std::string invalid_type(std::string_view unexpected, std::string_view expected) {
  return fmt::format("invalid type: {}, expected {}", unexpected, expected);
}

std::string invalid_value(std::string_view unexpected, std::string_view expected) {
  return fmt::format("invalid value: {}, expected {}", unexpected, expected);
}

std::string invalid_length(std::size_t length, std::string_view expected) {
  return fmt::format("invalid length {}, expected {}", length, expected);
}

std::string missing_field(std::string_view name) { return fmt::format("missing field `{}`", name); }

std::string duplicate_field(std::string_view name) {
  return fmt::format("duplicate field `{}`", name);
}

std::string unknown_field(std::string_view key, std::span<const std::string_view> expected) {
  if (expected.empty()) return fmt::format("unknown field `{}`, there are no fields", key);
  return fmt::format("unknown field `{}`, expected {}", key, name_list(expected));
}

std::string unknown_variant(std::string_view name, std::span<const std::string_view> expected) {
  if (expected.empty()) return fmt::format("unknown variant `{}`, there are no variants", name);
  return fmt::format("unknown variant `{}`, expected {}", name, name_list(expected));
}

std::string untagged_mismatch(std::string_view enum_name) {
  return fmt::format("data did not match any variant of untagged enum {}", enum_name);
}

std::string variant_display_name(std::string_view wire) {
  std::string out;
  out.reserve(wire.size());
  bool start_of_word = true;
  for (char c : wire) {
    if (c == '_' || c == '-' || c == ' ') {
      start_of_word = true;
      continue;
    }
    if (start_of_word && c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    out.push_back(c);
    start_of_word = false;
  }
  return out;
}

std::string positional_text(std::string_view record_text, std::size_t count) {
  return fmt::format("{} with {} element{}", record_text, count, count == 1 ? "" : "s");
}

}  // namespace tamrel::json
