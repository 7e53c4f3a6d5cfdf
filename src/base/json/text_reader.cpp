#include "base/json/text_reader.h"

#include <array>
#include <charconv>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "base/json/string_scan.h"
#include "base/percent_encoding.h"
#include "base/utf8.h"

namespace tamrel::json {
namespace {

bool is_digit(int c) { return c >= '0' && c <= '9'; }

void append_code_point(std::string& out, std::uint32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

// Objects with many keys get a hash index while they are read, so that repeated keys are
// found without a quadratic scan.
constexpr std::size_t kLinearKeyLimit = 32;

}  // namespace

bool TextReader::fail_at(std::string reason, std::size_t index) {
  if (failed_) return false;
  failed_ = true;
  error_.reason = std::move(reason);
  restamp(index);
  return false;
}

void TextReader::restamp(std::size_t index) {
  std::size_t line = 1;
  std::size_t line_start = 0;
  const std::string_view seen = text_.substr(0, index);
  for (std::size_t pos = seen.find('\n'); pos != std::string_view::npos;
       pos = seen.find('\n', pos + 1)) {
    ++line;
    line_start = pos + 1;
  }
  error_.line = line;
  error_.column = index - line_start;
}

bool TextReader::parse_ident(std::string_view rest) {
  for (char expected : rest) {
    if (index_ >= text_.size()) return fail(std::string(syntax::eof_value));
    const char c = text_[index_++];
    if (c != expected) return fail(std::string(syntax::expected_ident));
  }
  return true;
}

bool TextReader::parse_number(Number& out) {
  const std::size_t start = index_;
  bool negative = false;
  if (text_[index_] == '-') {
    negative = true;
    ++index_;
  }
  if (index_ >= text_.size()) return fail(std::string(syntax::eof_value));
  const char first = text_[index_++];
  bool overflow = false;
  std::uint64_t magnitude = 0;
  if (first == '0') {
    if (index_ < text_.size() && is_digit(text_[index_])) {
      return fail_peeked(syntax::invalid_number);
    }
  } else if (first >= '1' && first <= '9') {
    magnitude = static_cast<std::uint64_t>(first - '0');
    while (index_ < text_.size() && is_digit(text_[index_])) {
      const auto digit = static_cast<std::uint64_t>(text_[index_] - '0');
      if (!overflow) {
        if (magnitude > (UINT64_MAX - digit) / 10) {
          overflow = true;
        } else {
          magnitude = magnitude * 10 + digit;
        }
      }
      ++index_;
    }
  } else {
    return fail(std::string(syntax::invalid_number));
  }

  bool is_float = false;
  auto require_digits = [&]() -> bool {
    if (index_ >= text_.size()) return fail_peeked(syntax::eof_value);
    if (!is_digit(text_[index_])) return fail_peeked(syntax::invalid_number);
    while (index_ < text_.size() && is_digit(text_[index_])) ++index_;
    return true;
  };
  if (index_ < text_.size() && text_[index_] == '.') {
    is_float = true;
    ++index_;
    if (!require_digits()) return false;
  }
  if (index_ < text_.size() && (text_[index_] == 'e' || text_[index_] == 'E')) {
    is_float = true;
    ++index_;
    if (index_ < text_.size() && (text_[index_] == '+' || text_[index_] == '-')) ++index_;
    if (!require_digits()) return false;
  }

  if (!is_float && !overflow) {
    if (!negative) {
      out.kind = Number::Kind::Unsigned;
      out.u = magnitude;
      return true;
    }
    if (magnitude == 0) {
      out.kind = Number::Kind::Float;
      out.f = -0.0;
      return true;
    }
    if (magnitude <= static_cast<std::uint64_t>(INT64_MAX) + 1) {
      out.kind = Number::Kind::Signed;
      out.i = magnitude == static_cast<std::uint64_t>(INT64_MAX) + 1
                  ? INT64_MIN
                  : -static_cast<std::int64_t>(magnitude);
      return true;
    }
  }

  // Every other literal is a float. from_chars rounds correctly and ignores the locale.
  const char* begin = text_.data() + start;
  const char* end = text_.data() + index_;
  double value = 0.0;
  auto result = std::from_chars(begin, end, value);
  if (result.ec == std::errc::result_out_of_range) {
    // Too large overflows; too small rounds to a signed zero. The decimal exponent of the
    // first significant digit tells which.
    long exponent = 0;
    long integer_digits = 0;
    bool seen_nonzero = false;
    long leading_fraction_zeros = 0;
    const char* p = begin + (negative ? 1 : 0);
    for (; p < end && is_digit(*p); ++p) {
      if (*p != '0') seen_nonzero = true;
      if (seen_nonzero) ++integer_digits;
    }
    if (p < end && *p == '.') {
      for (++p; p < end && is_digit(*p); ++p) {
        if (!seen_nonzero) {
          if (*p == '0') {
            ++leading_fraction_zeros;
          } else {
            seen_nonzero = true;
          }
        }
      }
    }
    if (p < end && (*p == 'e' || *p == 'E')) {
      ++p;
      bool exponent_negative = false;
      if (*p == '+' || *p == '-') exponent_negative = *p++ == '-';
      for (; p < end; ++p) {
        if (exponent < 100000000) exponent = exponent * 10 + (*p - '0');
      }
      if (exponent_negative) exponent = -exponent;
    }
    const long magnitude10 =
        integer_digits > 0 ? integer_digits + exponent : exponent - leading_fraction_zeros;
    if (magnitude10 > 0) return fail(std::string(syntax::number_out_of_range));
    value = negative ? -0.0 : 0.0;
  } else if (result.ec != std::errc()) {
    return fail(std::string(syntax::invalid_number));
  }
  out.kind = Number::Kind::Float;
  out.f = value;
  return true;
}

bool TextReader::decode_hex_escape(std::uint16_t& out) {
  if (index_ + 4 > text_.size()) {
    index_ = text_.size();
    return fail(std::string(syntax::eof_string));
  }
  std::uint16_t n = 0;
  for (int i = 0; i < 4; ++i) {
    const int digit = hex_digit_value(text_[index_]);
    ++index_;
    if (digit < 0) return fail(std::string(syntax::invalid_escape));
    n = static_cast<std::uint16_t>((n << 4) | digit);
  }
  out = n;
  return true;
}

bool TextReader::parse_escape(std::string& scratch) {
  if (index_ >= text_.size()) return fail(std::string(syntax::eof_string));
  const char c = text_[index_++];
  switch (c) {
    case '"':
      scratch.push_back('"');
      return true;
    case '\\':
      scratch.push_back('\\');
      return true;
    case '/':
      scratch.push_back('/');
      return true;
    case 'b':
      scratch.push_back('\b');
      return true;
    case 'f':
      scratch.push_back('\f');
      return true;
    case 'n':
      scratch.push_back('\n');
      return true;
    case 'r':
      scratch.push_back('\r');
      return true;
    case 't':
      scratch.push_back('\t');
      return true;
    case 'u':
      break;
    default:
      return fail(std::string(syntax::invalid_escape));
  }
  std::uint16_t first = 0;
  if (!decode_hex_escape(first)) return false;
  if (first >= 0xDC00 && first <= 0xDFFF) return fail(std::string(syntax::lone_leading_surrogate));
  if (first < 0xD800 || first > 0xDBFF) {
    append_code_point(scratch, first);
    return true;
  }
  // A leading surrogate must be followed by an escaped trailing surrogate.
  if (index_ >= text_.size()) return fail(std::string(syntax::eof_string));
  if (text_[index_] != '\\') {
    ++index_;
    return fail(std::string(syntax::unexpected_end_of_hex_escape));
  }
  ++index_;
  if (index_ >= text_.size()) return fail(std::string(syntax::eof_string));
  if (text_[index_] != 'u') {
    ++index_;
    return fail(std::string(syntax::unexpected_end_of_hex_escape));
  }
  ++index_;
  std::uint16_t second = 0;
  if (!decode_hex_escape(second)) return false;
  if (second < 0xDC00 || second > 0xDFFF) {
    return fail(std::string(syntax::lone_leading_surrogate));
  }
  const std::uint32_t cp =
      ((static_cast<std::uint32_t>(first - 0xD800) << 10) | (second - 0xDC00)) + 0x10000;
  append_code_point(scratch, cp);
  return true;
}

bool TextReader::parse_string(std::string& scratch, std::string_view& out) {
  std::size_t run_start = index_;
  bool copied = false;
  std::uint64_t seen = 0;
  const char* const begin = text_.data();
  while (true) {
    index_ = static_cast<std::size_t>(
        detail::find_string_special(begin + index_, begin + text_.size(), seen) - begin);
    if (index_ >= text_.size()) return fail(std::string(syntax::eof_string));
    const char c = text_[index_];
    if (c == '"') {
      const std::string_view run = text_.substr(run_start, index_ - run_start);
      ++index_;
      if (copied) {
        scratch.append(run);
        out = scratch;
      } else {
        out = run;
      }
      // Only strings with non-ASCII bytes (raw or from escapes) need the UTF-8 check.
      if ((seen & detail::kHighBits) != 0 || copied) {
        if (!utf8::is_valid(out)) return fail(std::string(syntax::invalid_unicode));
      }
      return true;
    }
    if (c == '\\') {
      if (!copied) {
        scratch.clear();
        copied = true;
      }
      scratch.append(text_.substr(run_start, index_ - run_start));
      ++index_;
      if (!parse_escape(scratch)) return false;
      run_start = index_;
      continue;
    }
    ++index_;
    return fail(std::string(syntax::control_character));
  }
}

bool TextReader::skip_string() {
  // A skipped string is checked exactly like a read one (escapes, surrogates, UTF-8), so
  // skipping never accepts what reading refuses. Without escapes nothing is copied.
  std::string scratch;
  std::string_view ignored;
  return parse_string(scratch, ignored);
}

bool TextReader::enter() {
  if (--depth_ == 0) {
    ++depth_;
    return fail_peeked(syntax::recursion_limit);
  }
  ++index_;
  return true;
}

bool TextReader::array_has_next(bool& first, bool& has) {
  const int c = peek_non_ws();
  if (c < 0) return fail_peeked(syntax::eof_list);
  if (c == ']') {
    has = false;
    return true;
  }
  if (first) {
    first = false;
    has = true;
    return true;
  }
  if (c != ',') return fail_peeked(syntax::expected_list_comma_or_end);
  ++index_;
  const int next = peek_non_ws();
  if (next == ']') return fail_peeked(syntax::trailing_comma);
  if (next < 0) return fail_peeked(syntax::eof_value);
  has = true;
  return true;
}

bool TextReader::object_next_key(bool& first, bool& has, std::string& scratch,
                                 std::string_view& key) {
  int c = peek_non_ws();
  if (c < 0) return fail_peeked(syntax::eof_object);
  if (c == '}') {
    has = false;
    return true;
  }
  if (first) {
    first = false;
  } else {
    if (c != ',') return fail_peeked(syntax::expected_object_comma_or_end);
    ++index_;
    c = peek_non_ws();
  }
  if (c == '"') {
    ++index_;
    has = true;
    return parse_string(scratch, key);
  }
  if (c == '}') return fail_peeked(syntax::trailing_comma);
  if (c < 0) return fail_peeked(syntax::eof_value);
  return fail_peeked(syntax::key_must_be_string);
}

bool TextReader::object_colon() {
  const int c = peek_non_ws();
  if (c == ':') {
    ++index_;
    return true;
  }
  if (c < 0) return fail_peeked(syntax::eof_object);
  return fail_peeked(syntax::expected_colon);
}

bool TextReader::end_seq() {
  const int c = peek_non_ws();
  if (c == ']') {
    ++index_;
    return true;
  }
  if (c == ',') {
    ++index_;
    if (peek_non_ws() == ']') return fail_peeked(syntax::trailing_comma);
    return fail_peeked(syntax::trailing_characters);
  }
  if (c < 0) return fail_peeked(syntax::eof_list);
  return fail_peeked(syntax::trailing_characters);
}

bool TextReader::end_map() {
  const int c = peek_non_ws();
  if (c == '}') {
    ++index_;
    return true;
  }
  if (c == ',') return fail_peeked(syntax::trailing_comma);
  if (c < 0) return fail_peeked(syntax::eof_object);
  return fail_peeked(syntax::trailing_characters);
}

bool TextReader::finish() {
  if (peek_non_ws() >= 0) return fail_peeked(syntax::trailing_characters);
  return true;
}

void TextReader::settle_before(char closing) {
  if (peek_non_ws() == static_cast<unsigned char>(closing)) ++index_;
}

bool TextReader::fail_invalid_type(std::string_view expected) {
  const int c = peek_non_ws();
  std::string unexpected;
  switch (c) {
    case 'n':
      ++index_;
      if (!parse_ident("ull")) return false;
      unexpected = describe_null(null_word_);
      break;
    case 't':
      ++index_;
      if (!parse_ident("rue")) return false;
      unexpected = describe_bool(true);
      break;
    case 'f':
      ++index_;
      if (!parse_ident("alse")) return false;
      unexpected = describe_bool(false);
      break;
    case '"': {
      ++index_;
      std::string scratch;
      std::string_view s;
      if (!parse_string(scratch, s)) return false;
      unexpected = describe_string(s);
      break;
    }
    case '[':
      unexpected = "sequence";
      break;
    case '{':
      unexpected = "map";
      break;
    case -1:
      return fail_peeked(syntax::eof_value);
    default:
      if (c == '-' || is_digit(c)) {
        Number n;
        if (!parse_number(n)) return false;
        switch (n.kind) {
          case Number::Kind::Unsigned:
            unexpected = describe_u64(n.u);
            break;
          case Number::Kind::Signed:
            unexpected = describe_i64(n.i);
            break;
          case Number::Kind::Float:
            unexpected = describe_f64(n.f);
            break;
        }
        break;
      }
      return fail_peeked(syntax::expected_value);
  }
  return fail(invalid_type(unexpected, expected));
}

bool TextReader::parse_value(Value& out) {
  const int c = peek_non_ws();
  if (c != -1) {
    if (values_left_ == 0) return fail_peeked("the text holds more values than allowed");
    --values_left_;
  }
  switch (c) {
    case -1:
      return fail_peeked(syntax::eof_value);
    case 'n':
      ++index_;
      if (!parse_ident("ull")) return false;
      out = Value();
      return true;
    case 't':
      ++index_;
      if (!parse_ident("rue")) return false;
      out = Value(true);
      return true;
    case 'f':
      ++index_;
      if (!parse_ident("alse")) return false;
      out = Value(false);
      return true;
    case '"': {
      ++index_;
      std::string scratch;
      std::string_view s;
      if (!parse_string(scratch, s)) return false;
      out = Value(s);
      return true;
    }
    case '[': {
      if (!enter()) return false;
      Array array;
      bool first = true;
      while (true) {
        bool has = false;
        if (!array_has_next(first, has)) return false;
        if (!has) break;
        if (!parse_value(array.emplace_back())) return false;
      }
      leave();
      if (!end_seq()) return false;
      out = Value(std::move(array));
      return true;
    }
    case '{': {
      if (!enter()) return false;
      Object object;
      std::unordered_map<std::string, std::size_t> index;
      std::vector<std::string> keys;  // only while the object is small
      std::size_t count = 0;
      bool first = true;
      std::string scratch;
      while (true) {
        bool has = false;
        std::string_view key;
        if (!object_next_key(first, has, scratch, key)) return false;
        if (!has) break;
        std::string owned_key(key);
        if (!object_colon()) return false;
        Value member;
        if (!parse_value(member)) return false;
        if (count < kLinearKeyLimit) {
          Value* existing = object.find(owned_key);
          if (existing != nullptr) {
            *existing = std::move(member);
            continue;
          }
          if (count + 1 == kLinearKeyLimit) {
            std::size_t position = 0;
            for (const auto& entry : object) index.emplace(entry.first, position++);
            index.emplace(owned_key, position);
          }
        } else {
          auto [it, inserted] = index.emplace(owned_key, count);
          if (!inserted) {
            // Objects only grow while reading, so positions stay valid.
            auto entry = object.begin() + static_cast<std::ptrdiff_t>(it->second);
            entry->second = std::move(member);
            continue;
          }
        }
        object.append_unchecked(std::move(owned_key), std::move(member));
        ++count;
      }
      leave();
      if (!end_map()) return false;
      out = Value(std::move(object));
      return true;
    }
    default:
      if (c == '-' || is_digit(c)) {
        Number n;
        if (!parse_number(n)) return false;
        switch (n.kind) {
          case Number::Kind::Unsigned:
            out = Value::from_u64(n.u);
            break;
          case Number::Kind::Signed:
            out = Value::from_i64(n.i);
            break;
          case Number::Kind::Float:
            out = Value::from_f64(n.f);
            break;
        }
        return true;
      }
      return fail_peeked(syntax::expected_value);
  }
}

bool TextReader::skip_value() {
  // Iterative, so that a skipped value costs no stack; the nesting budget still applies.
  int open = 0;
  std::vector<char> closers;
  while (true) {
    int c = peek_non_ws();
    switch (c) {
      case -1:
        return fail_peeked(syntax::eof_value);
      case 'n':
        ++index_;
        if (!parse_ident("ull")) return false;
        break;
      case 't':
        ++index_;
        if (!parse_ident("rue")) return false;
        break;
      case 'f':
        ++index_;
        if (!parse_ident("alse")) return false;
        break;
      case '"':
        ++index_;
        if (!skip_string()) return false;
        break;
      case '[':
      case '{': {
        if (!enter()) return false;
        ++open;
        closers.push_back(c == '[' ? ']' : '}');
        const int next = peek_non_ws();
        if (c == '{') {
          if (next == '}') {
            // empty object: closed below
          } else if (next == '"') {
            ++index_;
            if (!skip_string()) return false;
            if (!object_colon()) return false;
            continue;
          } else if (next < 0) {
            return fail_peeked(syntax::eof_object);
          } else {
            return fail_peeked(syntax::key_must_be_string);
          }
        } else if (next != ']') {
          continue;
        }
        break;
      }
      default:
        if (c == '-' || is_digit(c)) {
          Number ignored;
          if (!parse_number(ignored)) return false;
          break;
        }
        return fail_peeked(syntax::expected_value);
    }
    // After a complete value: close containers or move to the next element.
    while (open > 0) {
      const char closer = closers.back();
      c = peek_non_ws();
      if (c == closer) {
        ++index_;
        leave();
        --open;
        closers.pop_back();
        continue;
      }
      if (c == ',') {
        ++index_;
        const int next = peek_non_ws();
        if (next == closer) return fail_peeked(syntax::trailing_comma);
        if (closer == '}') {
          if (next == '"') {
            ++index_;
            if (!skip_string()) return false;
            if (!object_colon()) return false;
          } else if (next < 0) {
            return fail_peeked(syntax::eof_value);
          } else {
            return fail_peeked(syntax::key_must_be_string);
          }
        }
        break;
      }
      if (c < 0) return fail_peeked(closer == ']' ? syntax::eof_list : syntax::eof_object);
      return fail_peeked(closer == ']' ? syntax::expected_list_comma_or_end
                                       : syntax::expected_object_comma_or_end);
    }
    if (open == 0) return true;
  }
}

std::expected<Value, JsonDecodeError> parse(std::string_view text) { return parse(text, UINT64_MAX); }

std::expected<Value, JsonDecodeError> parse(std::string_view text, std::uint64_t max_values) {
  TextReader reader(text);
  reader.set_value_budget(max_values);
  Value value;
  if (!reader.parse_value(value) || !reader.finish()) return std::unexpected(reader.take_error());
  return value;
}

}  // namespace tamrel::json
