// The JSON writer on text that is not UTF-8: each maximal ill-formed subpart becomes one
// U+FFFD, everything else (escapes, valid characters) is written as usual, and whatever the
// bytes, the output is valid UTF-8 that the reader takes back.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "base/json/json.h"
#include "base/utf8.h"

namespace tamrel::json::testing {
namespace {

const std::string kReplacement = "\xEF\xBF\xBD";

// The bytes of `text` in hexadecimal, for failure messages.
std::string to_hex_for_trace(const std::string& text) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  for (unsigned char c : text) {
    out.push_back(kDigits[c >> 4]);
    out.push_back(kDigits[c & 0xf]);
    out.push_back(' ');
  }
  return out;
}

TEST(JsonWriterInvalidText, EachMaximalIllFormedSubpartBecomesOneReplacementCharacter) {
  const std::string r = kReplacement;
  struct Case {
    std::string text;
    std::string written;  // without the surrounding quotes
  };
  const Case cases[] = {
      {"f\xFFo", "f" + r + "o"},
      {"ab\xC3", "ab" + r},                            // cut inside a two-byte character
      {"\xE2\x82", r},                                 // cut inside a three-byte character: one subpart
      {"\xF0\x9F\x98", r},                             // cut inside a four-byte character
      {"\xE2\x82x", r + "x"},
      {"\x80\xBF", r + r},                             // lone continuation bytes
      {"\xC0\xAF", r + r},                             // overlong form
      {"\xE0\x80\xAF", r + r + r},                     // overlong form of three bytes
      {"\xED\xA0\x80", r + r + r},                     // a surrogate
      {"\xF4\x90\x80\x80", r + r + r + r},             // above U+10FFFF
      {"\xF5\xFE\xFF", r + r + r},
      {"\xC3\xA9\xFF\xF0\x9F\x98\x80", "\xC3\xA9" + r + "\xF0\x9F\x98\x80"},  // valid neighbours kept
      {"\"\xFF\n\x01/", "\\\"" + r + "\\n\\u0001/"},  // escapes still apply
  };
  for (const Case& c : cases) {
    const std::string written = write(Value(c.text));
    EXPECT_EQ(written, "\"" + c.written + "\"") << to_hex_for_trace(c.text);
    EXPECT_TRUE(utf8::is_valid(written));
  }
}

TEST(JsonWriterInvalidText, KeysAndThePrettyFormAreWrittenTheSameWay) {
  Object object;
  object.insert_or_assign("k\xFF", Value("v\xC3"));
  EXPECT_EQ(write(Value(object)), "{\"k" + kReplacement + "\":\"v" + kReplacement + "\"}");
  EXPECT_EQ(write_pretty(Value(object)), "{\n  \"k" + kReplacement + "\": \"v" + kReplacement + "\"\n}");
}

TEST(JsonWriterInvalidText, AnyBytesGiveValidTextThatReadsBackAndValidTextIsUnchanged) {
  std::mt19937 random(11);
  // Bytes drawn mostly from the ranges where UTF-8 goes wrong, with some ASCII and escapes.
  const unsigned char alphabet[] = {'a', '"', '\\', '\n', 0x01, 0x7F, 0x80, 0x9F, 0xA0, 0xBF,
                                    0xC2, 0xC3, 0xDF, 0xE0, 0xED, 0xEF, 0xF0, 0xF4, 0xF5, 0xFF};
  for (int round = 0; round < 5000; ++round) {
    std::string text;
    const int length = static_cast<int>(random() % 24);
    for (int i = 0; i < length; ++i) text.push_back(static_cast<char>(alphabet[random() % sizeof alphabet]));
    const std::string written = write(Value(text));
    ASSERT_TRUE(utf8::is_valid(written)) << to_hex_for_trace(text);
    auto back = parse(written);
    ASSERT_TRUE(back) << to_hex_for_trace(text);
    if (utf8::is_valid(text)) {
      EXPECT_EQ(back->as_string(), text);
    } else {
      EXPECT_NE(back->as_string().find(kReplacement), std::string::npos);
    }
  }
}

}  // namespace
}  // namespace tamrel::json::testing
