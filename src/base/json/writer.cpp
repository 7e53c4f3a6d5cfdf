#include "base/json/writer.h"

#include <array>
#include <cmath>
#include <cstdint>

#include "base/json/number_format.h"
#include "base/json/string_scan.h"
#include "base/json/value.h"
#include "base/utf8.h"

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

constexpr char kHex[] = "0123456789abcdef";

// Appends the escape of the ASCII byte `c`, whose kEscape entry is not 0.
void append_escape(std::string& out, unsigned char c) {
  const char escape = kEscape[c];
  out.push_back('\\');
  out.push_back(escape);
  if (escape == 'u') {
    out.append("00");
    out.push_back(kHex[c >> 4]);
    out.push_back(kHex[c & 0xf]);
  }
}

// The check for well-formed UTF-8 on the writer's fast path, kept apart from utf8::is_valid
// because it is about twice as fast on text that is mostly outside ASCII. Well-formed UTF-8
// (the table of well-formed byte sequences, Unicode chapter 3) as a small automaton. Each
// state is a multiple of 6, and kUtf8Rows[byte] holds, at bits [s, s + 6), the state that
// follows state s on that byte, so one step is a table load and a shift with no
// branch. The narrowed second bytes after E0, ED, F0 and F4 refuse overlong forms, surrogates
// and values above U+10FFFF.
enum Utf8State : std::uint64_t {
  kAccept = 0,
  kError = 6,      // every byte leads back here
  kOneMore = 12,   // one continuation byte 80..BF left
  kTwoMore = 18,
  kThreeMore = 24,
  kAfterE0 = 30,   // A0..BF, then one more
  kAfterED = 36,   // 80..9F, then one more
  kAfterF0 = 42,   // 90..BF, then two more
  kAfterF4 = 48,   // 80..8F, then two more
};

constexpr Utf8State next_utf8_state(Utf8State from, unsigned byte) {
  const auto within = [byte](unsigned low, unsigned high) { return byte >= low && byte <= high; };
  switch (from) {
    case kAccept:
      if (byte < 0x80) return kAccept;
      if (within(0xC2, 0xDF)) return kOneMore;
      if (byte == 0xE0) return kAfterE0;
      if (byte == 0xED) return kAfterED;
      if (within(0xE1, 0xEF)) return kTwoMore;
      if (byte == 0xF0) return kAfterF0;
      if (within(0xF1, 0xF3)) return kThreeMore;
      if (byte == 0xF4) return kAfterF4;
      return kError;
    case kOneMore:
      return within(0x80, 0xBF) ? kAccept : kError;
    case kTwoMore:
      return within(0x80, 0xBF) ? kOneMore : kError;
    case kThreeMore:
      return within(0x80, 0xBF) ? kTwoMore : kError;
    case kAfterE0:
      return within(0xA0, 0xBF) ? kOneMore : kError;
    case kAfterED:
      return within(0x80, 0x9F) ? kOneMore : kError;
    case kAfterF0:
      return within(0x90, 0xBF) ? kTwoMore : kError;
    case kAfterF4:
      return within(0x80, 0x8F) ? kTwoMore : kError;
    case kError:
      return kError;
  }
  return kError;
}

constexpr std::array<std::uint64_t, 256> kUtf8Rows = [] {
  constexpr Utf8State kStates[] = {kAccept,  kError,   kOneMore,  kTwoMore, kThreeMore,
                                   kAfterE0, kAfterED, kAfterF0, kAfterF4};
  std::array<std::uint64_t, 256> rows{};
  for (unsigned byte = 0; byte < 256; ++byte) {
    for (Utf8State from : kStates) rows[byte] |= static_cast<std::uint64_t>(next_utf8_state(from, byte)) << from;
  }
  return rows;
}();

std::uint64_t utf8_step(std::uint64_t state, unsigned char byte) { return kUtf8Rows[byte] >> (state & 63); }

bool is_well_formed(std::string_view text) {
  std::uint64_t state = kAccept;
  for (const char c : text) state = utf8_step(state, static_cast<unsigned char>(c));
  return (state & 63) == kAccept;
}

// How many ill-formed subparts append_string has replaced on this thread.
thread_local std::uint64_t replaced_sequences = 0;

// Appends `text` with the JSON escapes and returns the OR of its bytes (spread over a word), from
// which the caller learns whether any byte is outside ASCII.
std::uint64_t append_escaped(std::string& out, std::string_view text) {
  const char* p = text.data();
  const char* const end = p + text.size();
  std::uint64_t seen = 0;
  while (true) {
    const char* special = detail::find_string_special(p, end, seen);
    out.append(p, special);
    if (special == end) break;
    append_escape(out, static_cast<unsigned char>(*special));
    p = special + 1;
  }
  return seen;
}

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

std::uint64_t replaced_sequence_count() noexcept { return replaced_sequences; }

void append_string(std::string& out, std::string_view text) {
  out.push_back('"');
  const std::size_t start = out.size();
  const std::uint64_t seen = append_escaped(out, text);
  // Text from outside (file names, extracted text) may hold bytes that are not UTF-8. Written
  // raw they would make the whole answer or stored record unreadable, so such text is written
  // again with replacement characters; pure ASCII never needs the check.
  if ((seen & detail::kHighBits) != 0 && !is_well_formed(text)) {
    out.resize(start);
    std::string replaced;
    replaced.reserve(text.size() + 8);
    replaced_sequences += utf8::append_lossy(replaced, text);
    append_escaped(out, replaced);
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
