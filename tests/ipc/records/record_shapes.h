// Test support for input records given a value of the wrong kind: each of null, true, 0, -1, 1.5,
// "", [] and {} must be answered with one decoding text (or decode, where the record allows it),
// never with a crash or a partly filled record.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "decode_input.h"

namespace tamrel::testing {

// The refusal of an empty array for a record whose first field has no array-form default.
inline std::string empty_array_refusal(std::string_view record, int fields) {
  return "invalid length 0, expected struct " + std::string(record) + " with " + std::to_string(fields) +
         (fields == 1 ? " element" : " elements");
}

// `empty_array` and `empty_object` are the expected answers to [] and {}: a refusal text, or
// "decoded".
template <class T>
void expect_wrong_kinds_refused(std::string_view record, std::string_view empty_array, std::string_view empty_object) {
  SCOPED_TRACE(std::string(record));
  const std::string expected = ", expected struct " + std::string(record);
  const struct {
    std::string_view input;
    std::string answer;
  } cases[] = {
      {"null", "invalid type: unit value" + expected},
      {"true", "invalid type: boolean `true`" + expected},
      {"0", "invalid type: integer `0`" + expected},
      {"-1", "invalid type: integer `-1`" + expected},
      {"1.5", "invalid type: floating point `1.5`" + expected},
      {R"("")", R"(invalid type: string "")" + expected},
      {"[]", std::string(empty_array)},
      {"{}", std::string(empty_object)},
  };
  for (const auto& c : cases) EXPECT_EQ(refusal_of<T>(c.input), c.answer) << c.input;
}

// As above, for a record of `fields` fields whose first one has no array-form default.
template <class T>
void expect_wrong_kinds_refused(std::string_view record, int fields, std::string_view empty_object) {
  expect_wrong_kinds_refused<T>(record, empty_array_refusal(record, fields), empty_object);
}

}  // namespace tamrel::testing
