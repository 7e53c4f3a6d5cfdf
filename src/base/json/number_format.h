// Number text of the JSON writer and of failure descriptions. Floats are written in the
// shortest decimal form that reads back to the same value, always with a fraction or an
// exponent ("1.0", "0.00001", "1e16", "1.5e-7"). Pure functions; any thread.
#pragma once

#include <cstdint>
#include <string>

namespace tamrel::json {

void append_u64(std::string& out, std::uint64_t value);
void append_i64(std::string& out, std::int64_t value);
// Finite values only; the writer turns NaN and the infinities into null before calling.
void append_f64(std::string& out, double value);
void append_f32(std::string& out, float value);

std::string format_f64(double value);

}  // namespace tamrel::json
