// The JSON text reader: syntax failures with their positions, number kinds, strings and
// escapes, repeated keys, the nesting limit, and hostile input that must fail quickly.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "base/json/json.h"

namespace tamrel::json::testing {
namespace {

std::string failure(std::string_view text) {
  auto parsed = parse(text);
  EXPECT_FALSE(parsed) << text;
  return parsed ? std::string("<parsed>") : parsed.error().message();
}

TEST(JsonReaderSyntax, FailureTextsAndPositions) {
  struct Case {
    std::string input;
    const char* expected;
  };
  const Case cases[] = {
      {"", "EOF while parsing a value at line 1 column 0"},
      {"   ", "EOF while parsing a value at line 1 column 3"},
      {"[1 2]", "expected `,` or `]` at line 1 column 4"},
      {"[1,]", "trailing comma at line 1 column 4"},
      {"[,1]", "expected value at line 1 column 2"},
      {"[1", "EOF while parsing a list at line 1 column 2"},
      {R"({"a" 1})", "expected `:` at line 1 column 6"},
      {R"({"a":1 "b":2})", "expected `,` or `}` at line 1 column 8"},
      {R"({1:2})", "key must be a string at line 1 column 2"},
      {R"({"a":1,})", "trailing comma at line 1 column 8"},
      {R"({"a":1)", "EOF while parsing an object at line 1 column 6"},
      {"01", "invalid number at line 1 column 2"},
      {"-", "EOF while parsing a value at line 1 column 1"},
      {"-a", "invalid number at line 1 column 2"},
      {"1.", "EOF while parsing a value at line 1 column 2"},
      {"1.a", "invalid number at line 1 column 3"},
      {"1e", "EOF while parsing a value at line 1 column 2"},
      {"1e+", "EOF while parsing a value at line 1 column 3"},
      {"tru", "EOF while parsing a value at line 1 column 3"},
      {"trux", "expected ident at line 1 column 4"},
      {"nul", "EOF while parsing a value at line 1 column 3"},
      {"\"abc", "EOF while parsing a string at line 1 column 4"},
      {"\"a\x01\"", "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 3"},
      {R"("\x")", "invalid escape at line 1 column 3"},
      {R"("\u12G4")", "invalid escape at line 1 column 6"},
      {R"("\u12)", "EOF while parsing a string at line 1 column 5"},
      {R"("\uD800")", "unexpected end of hex escape at line 1 column 8"},
      {R"("\uD800\n")", "unexpected end of hex escape at line 1 column 9"},
      {R"("\uDC00")", "lone leading surrogate in hex escape at line 1 column 7"},
      {R"("\uD800\u0041")", "lone leading surrogate in hex escape at line 1 column 13"},
      {"\"\xff\"", "invalid unicode code point at line 1 column 3"},
      {"\"\xed\xa0\x80\"", "invalid unicode code point at line 1 column 5"},
      {"\xff", "expected value at line 1 column 1"},
      {"1 2", "trailing characters at line 1 column 3"},
      {"{}x", "trailing characters at line 1 column 3"},
      {"1e400", "number out of range at line 1 column 5"},
      {"-1e400", "number out of range at line 1 column 6"},
      {"{\n  \"a\": tru\n}", "expected ident at line 3 column 0"},
      {"[\n1,\n\n2 3]", "expected `,` or `]` at line 4 column 3"},
  };
  for (const auto& c : cases) EXPECT_EQ(failure(c.input), c.expected) << "input: " << c.input;
}

TEST(JsonReaderNumbers, EachLiteralHasExactlyOneKind) {
  struct Case {
    const char* input;
    Value::Kind kind;
  };
  const Case cases[] = {
      {"0", Value::Kind::Unsigned},
      {"18446744073709551615", Value::Kind::Unsigned},
      {"18446744073709551616", Value::Kind::Float},
      {"-1", Value::Kind::Signed},
      {"-9223372036854775808", Value::Kind::Signed},
      {"-9223372036854775809", Value::Kind::Float},
      {"-0", Value::Kind::Float},
      {"1.0", Value::Kind::Float},
      {"1e3", Value::Kind::Float},
      {"1E-3", Value::Kind::Float},
  };
  for (const auto& c : cases) {
    auto value = parse(c.input);
    ASSERT_TRUE(value) << c.input;
    EXPECT_EQ(value->kind(), c.kind) << c.input;
  }
  EXPECT_EQ(parse("18446744073709551615")->as_u64(), std::numeric_limits<std::uint64_t>::max());
  EXPECT_EQ(parse("-9223372036854775808")->as_i64(), std::numeric_limits<std::int64_t>::min());
  EXPECT_TRUE(std::signbit(parse("-0")->as_f64()));
  EXPECT_EQ(parse("1e-400")->as_f64(), 0.0);
  EXPECT_TRUE(std::signbit(parse("-1e-400")->as_f64()));
  EXPECT_EQ(parse("0.1")->as_f64(), 0.1);
  EXPECT_EQ(parse("2.2250738585072011e-308")->as_f64(), 2.2250738585072011e-308);
  EXPECT_EQ(parse("4.9406564584124654e-324")->as_f64(), 4.9406564584124654e-324);
}

TEST(JsonReaderNumbers, VeryLongLiteralsAreBounded) {
  const std::string digits(10000, '7');
  EXPECT_EQ(failure(digits), "number out of range at line 1 column 10000");
  EXPECT_EQ(failure("-" + digits), "number out of range at line 1 column 10001");
  auto tiny = parse("0." + std::string(10000, '0') + "1");
  ASSERT_TRUE(tiny);
  EXPECT_EQ(tiny->as_f64(), 0.0);
  auto long_fraction = parse("1." + digits);
  ASSERT_TRUE(long_fraction);
  EXPECT_NEAR(long_fraction->as_f64(), 1.7777777777777777, 1e-15);
  auto long_exponent = parse("1e" + std::string(5000, '0') + "1");
  ASSERT_TRUE(long_exponent);
  EXPECT_EQ(long_exponent->as_f64(), 10.0);
}

TEST(JsonReaderStrings, EscapesAndUnicode) {
  auto value = parse(R"("a\"b\\c\/d\b\f\n\r\t\u00e9\uD83D\uDE00 é")");
  ASSERT_TRUE(value);
  EXPECT_EQ(value->as_string(), "a\"b\\c/d\b\f\n\r\t\xc3\xa9\xf0\x9f\x98\x80 \xc3\xa9");
  EXPECT_EQ(parse(R"("\u0000")")->as_string(), std::string(1, '\0'));
}

TEST(JsonReaderObjects, RepeatedKeyKeepsFirstPositionAndLastValue) {
  auto value = parse(R"({"a":1,"b":2,"a":3})");
  ASSERT_TRUE(value);
  const Object& object = value->as_object();
  ASSERT_EQ(object.size(), 2u);
  EXPECT_EQ(object.begin()->first, "a");
  EXPECT_EQ(object.begin()->second, Value(3));
  EXPECT_EQ(write(*value), R"({"a":3,"b":2})");

  // Large objects index their keys; the rule is the same.
  std::string text = "{";
  for (int i = 0; i < 100; ++i) text += "\"k" + std::to_string(i) + "\":" + std::to_string(i) + ",";
  text += "\"k5\":\"again\",\"k99\":null}";
  auto large = parse(text);
  ASSERT_TRUE(large);
  EXPECT_EQ(large->as_object().size(), 100u);
  EXPECT_EQ(*large->find("k5"), Value("again"));
  EXPECT_TRUE(large->find("k99")->is_null());
  EXPECT_EQ((large->as_object().begin() + 5)->first, "k5");
}

TEST(JsonReaderNesting, DepthLimitIs127) {
  const std::string ok = std::string(127, '[') + std::string(127, ']');
  EXPECT_TRUE(parse(ok));
  const std::string too_deep = std::string(128, '[') + std::string(128, ']');
  EXPECT_EQ(failure(too_deep), "recursion limit exceeded at line 1 column 128");
  std::string objects;
  for (int i = 0; i < 128; ++i) objects += "{\"a\":";
  EXPECT_EQ(failure(objects), "recursion limit exceeded at line 1 column " + std::to_string(127 * 5 + 1));
  // The limit also holds for values read through without being kept.
  EXPECT_EQ(decode_text<Value>(too_deep).error().reason, "recursion limit exceeded");
}

TEST(JsonReaderHostileInput, FailsFastWithOneText) {
  EXPECT_EQ(failure(std::string(10 * 1024 * 1024, '[')), "recursion limit exceeded at line 1 column 128");
  EXPECT_EQ(failure(std::string(1024 * 1024, '"')), "trailing characters at line 1 column 3");
  EXPECT_EQ(failure("\"" + std::string(1024 * 1024, 'a')), "EOF while parsing a string at line 1 column 1048577");
  // Every truncation of a valid document fails cleanly.
  const std::string document = R"({"a":[1,-2.5e3,"x\u00e9",true,null,{"b":false}],"c":"\uD83D\uDE00"})";
  ASSERT_TRUE(parse(document));
  for (std::size_t cut = 0; cut < document.size(); ++cut) {
    auto parsed = parse(std::string_view(document).substr(0, cut));
    EXPECT_FALSE(parsed) << cut;
    if (!parsed) {
      EXPECT_TRUE(parsed.error().reason.starts_with("EOF while parsing")) << parsed.error().message();
    }
  }
}

}  // namespace
}  // namespace tamrel::json::testing
