#include "base/json/number_format.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace tamrel::json {
namespace {

// Lays out the shortest round-trip digits into `q` and returns the end. `digits` holds the
// significant decimal digits and `exponent10` the power of ten of the first digit
// (value = d.ddd x 10^exponent10). Plain decimal notation is used while the decimal point stays
// within `max_integer_digits` of the first digit and above `min_point_position`; otherwise the
// exponent form without "+" is used.
char* lay_out(char* q, bool negative, const char* digits, int length, int exponent10,
              int max_integer_digits, int min_point_position) {
  if (negative) *q++ = '-';
  const int k = exponent10 - length + 1;  // power of ten of the last digit
  const int point = length + k;           // digits before the decimal point
  if (k >= 0 && point <= max_integer_digits) {
    q = std::copy_n(digits, length, q);
    q = std::fill_n(q, k, '0');
    *q++ = '.';
    *q++ = '0';
  } else if (point > 0 && point <= max_integer_digits) {
    q = std::copy_n(digits, point, q);
    *q++ = '.';
    q = std::copy_n(digits + point, length - point, q);
  } else if (point > min_point_position && point <= 0) {
    *q++ = '0';
    *q++ = '.';
    q = std::fill_n(q, -point, '0');
    q = std::copy_n(digits, length, q);
  } else {
    *q++ = digits[0];
    if (length > 1) {
      *q++ = '.';
      q = std::copy_n(digits + 1, length - 1, q);
    }
    *q++ = 'e';
    q = std::to_chars(q, q + 8, point - 1).ptr;
  }
  return q;
}

template <class Float>
void append_float(std::string& out, Float value, int max_integer_digits, int min_point_position) {
  if (value == 0) {
    out.append(std::signbit(value) ? "-0.0" : "0.0");
    return;
  }
  // The shortest scientific form is "[-]d[.ddd]e(+|-)xx".
  char scientific[64];
  const char* const end =
      std::to_chars(scientific, scientific + sizeof scientific, value, std::chars_format::scientific).ptr;
  const char* p = scientific;
  const bool negative = *p == '-';
  if (negative) ++p;
  char digits[32];
  int length = 0;
  for (; *p != 'e'; ++p) {
    if (*p != '.') digits[length++] = *p;
  }
  ++p;
  const bool exponent_negative = *p++ == '-';
  int exponent10 = 0;
  for (; p < end; ++p) exponent10 = exponent10 * 10 + (*p - '0');
  if (exponent_negative) exponent10 = -exponent10;
  char text[64];
  char* const text_end =
      lay_out(text, negative, digits, length, exponent10, max_integer_digits, min_point_position);
  out.append(text, text_end);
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
