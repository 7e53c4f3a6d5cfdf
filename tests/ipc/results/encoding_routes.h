// Test support for records that are stored as JSON or carried inside other JSON values: such a
// record may be built first as an ordered JSON value and written later, and that route must
// give exactly the bytes of encoding the record directly. Include as
// "tests/ipc/results/encoding_routes.h" (link tamrel_test_support).
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "base/json/json.h"

namespace tamrel::testing {

// Success when writing `built` gives the bytes of json::encode(record), and reading that text
// back and writing it again gives them too (a stored record re-written is unchanged).
template <class T>
::testing::AssertionResult value_route_matches_direct_encoding(const T& record, const json::Value& built) {
  const std::string direct = json::encode(record);
  const auto differs = [&](const std::string& other, const char* route) -> ::testing::AssertionResult {
    const auto at = std::mismatch(direct.begin(), direct.end(), other.begin(), other.end()).first - direct.begin();
    return ::testing::AssertionFailure() << route << " differs from direct encoding at byte " << at
                                         << "\n  direct: " << direct << "\n  " << route << ": " << other;
  };
  const std::string through_value = json::write(built);
  if (through_value != direct) return differs(through_value, "value route");
  auto read_back = json::parse(direct);
  if (!read_back) return ::testing::AssertionFailure() << "direct encoding does not read back: " << direct;
  const std::string rewritten = json::write(*read_back);
  if (rewritten != direct) return differs(rewritten, "read and written again");
  return ::testing::AssertionSuccess();
}

}  // namespace tamrel::testing
