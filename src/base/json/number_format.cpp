#include "base/json/number_format.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace tamrel::json {
namespace {

// Lays out the shortest round-trip digits. `digits` holds the significant decimal digits
// and `exponent10` the power of ten of the first digit (value = d.ddd x 10^exponent10).
// Plain decimal notation is used while the decimal point stays within `max_integer_digits`
// of the first digit and the value is not below 10^(min_fraction_exponent); otherwise the
// exponent form without "+" is used.
void lay_out(std::string& out, bool negative, const char* digits, int length, int exponent10,
             int max_integer_digits, int min_point_position) {
  if (negative) out.push_back('-');
  const int k = exponent10 - length + 1;  // power of ten of the last digit
  const int point = length + k;           // position of the decimal point after the first digit
  if (k >= 0 && point <= max_integer_digits) {
    out.append(digits, static_cast<std::size_t>(length));
    out.append(static_cast<std::size_t>(k), '0');
    out.append(".0");
  } else if (point > 0 && point <= max_integer_digits) {
    out.append(digits, static_cast<std::size_t>(point));
    out.push_back('.');
    out.append(digits + point, static_cast<std::size_t>(length - point));
  } else if (point > min_point_position && point <= 0) {
    out.append("0.");
    out.append(static_cast<std::size_t>(-point), '0');
    out.append(digits, static_cast<std::size_t>(length));
  } else {
    out.push_back(digits[0]);
    if (length > 1) {
      out.push_back('.');
      out.append(digits + 1, static_cast<std::size_t>(length - 1));
    }
    out.push_back('e');
    char buffer[8];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, point - 1);
    out.append(buffer, result.ptr);
  }
}

template <class Float>
void append_float(std::string& out, Float value, int max_integer_digits, int min_point_position) {
  if (value == 0) {
    out.append(std::signbit(value) ? "-0.0" : "0.0");
    return;
  }
  char buffer[64];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
  // The scientific form is "[-]d[.ddd]e[+-]xx".
  const char* p = buffer;
  const char* end = result.ptr;
  bool negative = false;
  if (*p == '-') {
    negative = true;
    ++p;
  }
  char digits[32];
  int length = 0;
  while (p < end && *p != 'e') {
    if (*p != '.') digits[length++] = *p;
    ++p;
  }
  int exponent10 = 0;
  if (p < end) {
    ++p;  // 'e'
    std::from_chars(*p == '+' ? p + 1 : p, end, exponent10);
  }
  lay_out(out, negative, digits, length, exponent10, max_integer_digits, min_point_position);
}

}  // namespace

void append_u64(std::string& out, std::uint64_t value) {
  char buffer[24];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  out.append(buffer, result.ptr);
}

void append_i64(std::string& out, std::int64_t value) {
  char buffer[24];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  out.append(buffer, result.ptr);
}

void append_f64(std::string& out, double value) { append_float(out, value, 16, -5); }

void append_f32(std::string& out, float value) { append_float(out, value, 13, -6); }

std::string format_f64(double value) {
  std::string out;
  append_f64(out, value);
  return out;
}

}  // namespace tamrel::json
