// The JSON writer: compact text with no white space (the form every stored digest and every
// wire record uses) and a two-space pretty form for people. Strings escape only the double
// quote, the backslash and characters below U+0020; "/" and non-ASCII text stay as they are.
// Floats use the shortest round-trip form; NaN and the infinities are written as null.
// Writing never fails and always gives valid UTF-8: text holding bytes that are not UTF-8 is
// written with U+FFFD in place of each maximal ill-formed subpart (the Unicode standard's
// recommended substitution). Pure functions; any thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tamrel::json {

class Value;

void append_string(std::string& out, std::string_view text);
// How many ill-formed sequences the writer has replaced with U+FFFD on the calling thread so far.
// Callers that must refuse text that is not UTF-8 compare it before and after writing.
std::uint64_t replaced_sequence_count() noexcept;
void append_number_f64(std::string& out, double value);  // null for NaN and infinities
void append_number_f32(std::string& out, float value);
void append_value(std::string& out, const Value& value);

std::string write(const Value& value);
std::string write_pretty(const Value& value);

}  // namespace tamrel::json
