#include "base/base64.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tamrel::base64 {
namespace {

constexpr std::string_view standard_alphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr std::string_view url_alphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

struct Vector {
  std::string bytes;
  std::string standard;
  std::string url;
};

TEST(Base64Vectors, EncodesAndDecodesTheRfc4648Examples) {
  const std::vector<Vector> vectors = {
      {"", "", ""},
      {"f", "Zg==", "Zg"},
      {"fo", "Zm8=", "Zm8"},
      {"foo", "Zm9v", "Zm9v"},
      {"foob", "Zm9vYg==", "Zm9vYg"},
      {"fooba", "Zm9vYmE=", "Zm9vYmE"},
      {"foobar", "Zm9vYmFy", "Zm9vYmFy"},
      // The two characters where the alphabets differ.
      {"\xFB\xFF\xBF", "+/+/", "-_-_"},
      {std::string("\0\xFB\xF0", 3), "APvw", "APvw"},
  };
  for (const Vector& v : vectors) {
    EXPECT_EQ(encode(v.bytes), v.standard);
    EXPECT_EQ(decode(v.standard), v.bytes) << v.standard;
    EXPECT_EQ(encode_url(v.bytes), v.url);
    EXPECT_EQ(decode_url(v.url), v.bytes) << v.url;
  }
}

TEST(Base64Vectors, RoundTripsEveryByteValueAtEveryTailLength) {
  std::vector<std::uint8_t> bytes;
  for (int i = 0; i < 3 * 256 + 2; ++i) {
    bytes.push_back(static_cast<std::uint8_t>(i * 7 + i / 256));
    const std::string expected(bytes.begin(), bytes.end());
    const std::string text = encode(bytes);
    ASSERT_EQ(text.size(), (bytes.size() + 2) / 3 * 4);
    ASSERT_EQ(decode(text), expected) << text;
    const std::string url_text = encode_url(bytes);
    ASSERT_EQ(url_text.size(), (bytes.size() * 4 + 2) / 3);
    ASSERT_EQ(decode_url(url_text), expected) << url_text;
  }
}

TEST(Base64Standard, RefusesMalformedAndNonCanonicalText) {
  const std::vector<std::pair<const char*, std::string>> refused = {
      {"length 1", "A"},
      {"length 2, unpadded", "Zg"},
      {"length 3, unpadded", "Zm8"},
      {"length 5", "Zm9vY"},
      {"padding cut short", "Zg="},
      {"three padding characters", "Z==="},
      {"only padding", "===="},
      {"padding first", "=Zm9"},
      {"padding inside a group", "Zg=A"},
      {"data after padding", "Zg==Zg=="},
      {"padding in a middle group", "Zm8=Zm9v"},
      {"unused bits set before ==", "Zh=="},
      {"unused bits set before =", "Zm9="},
      {"line feed", "Zm9v\nZm9v"},
      {"trailing line feed padded to length", "Zm9\n"},
      {"space", "Zm 9"},
      {"carriage return", "Zm\r\n"},
      {"url alphabet minus", "-_8="},
      {"url alphabet underscore", "AB_="},
      {"nul byte", std::string("Zm9\0", 4)},
      {"non-ASCII byte", "Zm9\xC3"},
  };
  for (const auto& [name, text] : refused) {
    EXPECT_EQ(decode(text), std::nullopt) << name;
  }
}

TEST(Base64Url, RefusesMalformedAndNonCanonicalText) {
  const std::vector<std::pair<const char*, std::string>> refused = {
      {"length 1", "Z"},
      {"length 5", "Zm9vY"},
      {"padding", "Zg=="},
      {"single padding", "Zm8="},
      {"padding alone", "="},
      {"unused bits set, two characters", "Zh"},
      {"unused bits set, three characters", "Zm9"},
      {"standard alphabet plus", "+/8"},
      {"standard alphabet slash", "AB/"},
      {"line feed", "Zm9v\n"},
      {"space", "Zm 9v"},
      {"non-ASCII byte", "Zm9\xC3"},
  };
  for (const auto& [name, text] : refused) {
    EXPECT_EQ(decode_url(text), std::nullopt) << name;
  }
}

// Canonical means one text per byte string: over every possible last group, decode accepts a text
// exactly when encoding its result gives the same text back, and accepts as many texts as there
// are byte strings of that length.
TEST(Base64Standard, AcceptsExactlyTheTextsEncodeProducesForEveryLastGroup) {
  std::size_t accepted_one_byte = 0;
  std::size_t accepted_two_bytes = 0;
  for (const char first : standard_alphabet) {
    for (const char second : standard_alphabet) {
      const std::string one = std::string{first, second} + "==";
      if (const auto bytes = decode(one)) {
        ++accepted_one_byte;
        ASSERT_EQ(encode(*bytes), one);
      }
      for (const char third : standard_alphabet) {
        const std::string two = std::string{first, second, third} + "=";
        if (const auto bytes = decode(two)) {
          ++accepted_two_bytes;
          ASSERT_EQ(encode(*bytes), two);
        }
      }
    }
  }
  EXPECT_EQ(accepted_one_byte, 256u);
  EXPECT_EQ(accepted_two_bytes, 65536u);
}

TEST(Base64Url, AcceptsExactlyTheTextsEncodeProducesForEveryLastGroup) {
  std::size_t accepted_one_byte = 0;
  std::size_t accepted_two_bytes = 0;
  for (const char first : url_alphabet) {
    for (const char second : url_alphabet) {
      const std::string one{first, second};
      if (const auto bytes = decode_url(one)) {
        ++accepted_one_byte;
        ASSERT_EQ(encode_url(*bytes), one);
      }
      for (const char third : url_alphabet) {
        const std::string two{first, second, third};
        if (const auto bytes = decode_url(two)) {
          ++accepted_two_bytes;
          ASSERT_EQ(encode_url(*bytes), two);
        }
      }
    }
  }
  EXPECT_EQ(accepted_one_byte, 256u);
  EXPECT_EQ(accepted_two_bytes, 65536u);
}

}  // namespace
}  // namespace tamrel::base64
