// The JSON writer: the shortest round-trip float form, string escapes, exact integers and the
// pretty form.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <cstring>

#include "base/json/json.h"

namespace tamrel::json::testing {
namespace {

TEST(JsonWriterFloats, ShortestFormWithFractionOrExponent) {
  struct Case {
    double value;
    const char* text;
  };
  const Case cases[] = {
      {1.0, "1.0"},
      {0.25, "0.25"},
      {123456.5, "123456.5"},
      {0.00001, "0.00001"},
      {0.000001, "1e-6"},
      {1e16, "1e16"},
      {1e15, "1000000000000000.0"},
      {1.5e-7, "1.5e-7"},
      {-2.0, "-2.0"},
      {0.0, "0.0"},
      {-0.0, "-0.0"},
      {0.1 + 0.2, "0.30000000000000004"},
      {1.2345e20, "1.2345e20"},
      {5e-324, "5e-324"},
      {1.7976931348623157e308, "1.7976931348623157e308"},
      {std::nan(""), "null"},
      {std::numeric_limits<double>::infinity(), "null"},
      {-std::numeric_limits<double>::infinity(), "null"},
  };
  for (const auto& c : cases) EXPECT_EQ(write(Value(c.value)), c.text) << c.value;
}

TEST(JsonWriterFloats, EveryWrittenFloatReadsBackExactly) {
  std::mt19937_64 random(7);
  for (int i = 0; i < 20000; ++i) {
    const std::uint64_t bits = random();
    double value = 0;
    std::memcpy(&value, &bits, sizeof value);
    if (!std::isfinite(value)) continue;
    const std::string text = write(Value(value));
    auto back = parse(text);
    ASSERT_TRUE(back) << text;
    ASSERT_EQ(back->kind(), Value::Kind::Float) << text;
    const double read_back = back->as_f64();
    EXPECT_EQ(std::memcmp(&value, &read_back, sizeof value), 0) << text;
  }
}

TEST(JsonWriterStrings, OnlyQuotesBackslashesAndControlsAreEscaped) {
  EXPECT_EQ(write(Value("a\tb\"c\\d")), R"("a\tb\"c\\d")");
  EXPECT_EQ(write(Value("\b\f\n\r")), R"("\b\f\n\r")");
  EXPECT_EQ(write(Value(std::string("\x1f\x01\0", 3))), R"("\u001f\u0001\u0000")");
  EXPECT_EQ(write(Value("a/b é \x7f")), "\"a/b é \x7f\"");
}

TEST(JsonWriterValues, IntegersAndContainers) {
  EXPECT_EQ(write(Value(std::numeric_limits<std::uint64_t>::max())), "18446744073709551615");
  EXPECT_EQ(write(Value(std::numeric_limits<std::int64_t>::min())), "-9223372036854775808");
  EXPECT_EQ(write(Value(-3)), "-3");
  const char* compact = R"({"z":[1,{"a":null,"b":[]}],"y":{},"x":true})";
  auto value = parse(compact);
  ASSERT_TRUE(value);
  EXPECT_EQ(write(*value), compact);
  EXPECT_EQ(write_pretty(*value),
            "{\n  \"z\": [\n    1,\n    {\n      \"a\": null,\n      \"b\": []\n    }\n  ],\n"
            "  \"y\": {},\n  \"x\": true\n}");
}

TEST(JsonValueEquality, ObjectsCompareWithoutOrder) {
  EXPECT_EQ(*parse(R"({"a":1,"b":2})"), *parse(R"({"b":2,"a":1})"));
  EXPECT_NE(*parse(R"({"a":1})"), *parse(R"({"a":1.0})"));
  EXPECT_NE(*parse("[1,2]"), *parse("[2,1]"));
}

}  // namespace
}  // namespace tamrel::json::testing
