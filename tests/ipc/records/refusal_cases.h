// Test support for tables of command input cases: each row is an `input` as JSON text and what
// decoding it must answer, the refusal text or "decoded". Also the normaliser's two refusal
// texts of the learner's generation instructions, written out as the front end receives them.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "decode_input.h"

namespace tamrel::testing {

struct RefusalCase {
  std::string input;
  std::string expected;  // the refusal, or "decoded"
};

template <class T>
void expect_refusals(const std::vector<RefusalCase>& cases) {
  for (const RefusalCase& c : cases) EXPECT_EQ(refusal_of<T>(c.input), c.expected) << c.input;
}

inline constexpr std::string_view kInstructionsTooLong =
    "Generation instructions must fit within 16 KiB of UTF-8 text. Shorten the instructions before starting; they "
    "have not been truncated.";
inline constexpr std::string_view kInstructionsControlCharacters =
    "Generation instructions contain unsupported control characters. Use ordinary text, tabs, and line breaks.";

}  // namespace tamrel::testing
