#include "base/json/writer.h"

#include <array>
#include <cmath>

#include "base/json/number_format.h"
#include "base/json/string_scan.h"
#include "base/json/value.h"

namespace tamrel::json {
namespace {

// 0: written as is; otherwise the character after the backslash ('u' for \u00XX).
constexpr auto kEscape = [] {
  std::array<char, 256> table{};
  for (int c = 0; c < 0x20; ++c) table[c] = 'u';
  table['\b'] = 'b';
  table['\t'] = 't';
  table['\n'] = 'n';
  table['\f'] = 'f';
  table['\r'] = 'r';
  table['"'] = '"';
  table['\\'] = '\\';
  return table;
}();

void append_pretty(std::string& out, const Value& value, int depth) {
  auto indent = [&](int level) {
    out.push_back('\n');
    out.append(static_cast<std::size_t>(level) * 2, ' ');
  };
  switch (value.kind()) {
    case Value::Kind::Array: {
      const Array& array = value.as_array();
      if (array.empty()) {
        out.append("[]");
        return;
      }
      out.push_back('[');
      bool first = true;
      for (const Value& element : array) {
        if (!first) out.push_back(',');
        first = false;
        indent(depth + 1);
        append_pretty(out, element, depth + 1);
      }
      indent(depth);
      out.push_back(']');
      return;
    }
    case Value::Kind::Object: {
      const Object& object = value.as_object();
      if (object.empty()) {
        out.append("{}");
        return;
      }
      out.push_back('{');
      bool first = true;
      for (const auto& [key, member] : object) {
        if (!first) out.push_back(',');
        first = false;
        indent(depth + 1);
        append_string(out, key);
        out.append(": ");
        append_pretty(out, member, depth + 1);
      }
      indent(depth);
      out.push_back('}');
      return;
    }
    default:
      append_value(out, value);
  }
}

}  // namespace

void append_string(std::string& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  out.push_back('"');
  const char* p = text.data();
  const char* const end = p + text.size();
  std::uint64_t seen = 0;
  while (true) {
    const char* special = detail::find_string_special(p, end, seen);
    out.append(p, special);
    if (special == end) break;
    const auto c = static_cast<unsigned char>(*special);
    const char escape = kEscape[c];
    out.push_back('\\');
    out.push_back(escape);
    if (escape == 'u') {
      out.append("00");
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 0xf]);
    }
    p = special + 1;
  }
  out.push_back('"');
}

void append_number_f64(std::string& out, double value) {
  if (!std::isfinite(value)) {
    out.append("null");
    return;
  }
  append_f64(out, value);
}

void append_number_f32(std::string& out, float value) {
  if (!std::isfinite(value)) {
    out.append("null");
    return;
  }
  append_f32(out, value);
}

void append_value(std::string& out, const Value& value) {
  switch (value.kind()) {
    case Value::Kind::Null:
      out.append("null");
      return;
    case Value::Kind::Bool:
      out.append(value.as_bool() ? "true" : "false");
      return;
    case Value::Kind::Unsigned:
      append_u64(out, value.as_u64());
      return;
    case Value::Kind::Signed:
      append_i64(out, value.as_i64());
      return;
    case Value::Kind::Float:
      append_number_f64(out, value.as_f64());
      return;
    case Value::Kind::String:
      append_string(out, value.as_string());
      return;
    case Value::Kind::Array: {
      out.push_back('[');
      bool first = true;
      for (const Value& element : value.as_array()) {
        if (!first) out.push_back(',');
        first = false;
        append_value(out, element);
      }
      out.push_back(']');
      return;
    }
    case Value::Kind::Object: {
      out.push_back('{');
      bool first = true;
      for (const auto& [key, member] : value.as_object()) {
        if (!first) out.push_back(',');
        first = false;
        append_string(out, key);
        out.push_back(':');
        append_value(out, member);
      }
      out.push_back('}');
      return;
    }
  }
}

std::string write(const Value& value) {
  std::string out;
  append_value(out, value);
  return out;
}

std::string write_pretty(const Value& value) {
  std::string out;
  append_pretty(out, value, 0);
  return out;
}

}  // namespace tamrel::json
