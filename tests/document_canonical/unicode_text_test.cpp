// The character scan behind every text rule: the wide and the portable implementation agree on
// any bytes, and the White_Space set is Unicode's.
#include "document_canonical/unicode_text.h"

#include <gtest/gtest.h>
#include <unicode/uchar.h>

#include <random>
#include <string>
#include <vector>

#include "base/utf8.h"
#include "document_canonical/string_view_set.h"

namespace tamrel::document_canonical {
namespace {

TEST(UnicodeText, WhiteSpaceIsTheUnicodeProperty) {
  for (char32_t c = 0; c <= 0x10FFFF; ++c) {
    if (c >= 0xD800 && c <= 0xDFFF) continue;
    ASSERT_EQ(is_white_space(c), u_isUWhiteSpace(static_cast<UChar32>(c)) != 0) << static_cast<std::uint32_t>(c);
  }
}

TEST(UnicodeText, WideAndPortableScansAgree) {
  if (!detail::wide_scan_available()) GTEST_SKIP() << "no AVX2 on this processor";
  const std::string_view pieces[] = {"a",
                                     " ",
                                     "\t",
                                     "\n",
                                     "\r",
                                     std::string_view("\0", 1),
                                     "\x7f",
                                     "\u0080",
                                     "\u009f",
                                     "\u00a0",
                                     "\u00e9",
                                     "\u4e2d",
                                     "\U0001F600",
                                     "\xC2",
                                     "\xE4\xB8",
                                     "\xF0\x9F\x98",
                                     "\xFF",
                                     "\xC0\xAF",
                                     "\xED\xA0\x80",
                                     "\xF4\x90\x80\x80",
                                     "\xE0\x80\xAF",
                                     "\x80",
                                     "\xEF\xBF\xBF"};
  std::mt19937 random(77);
  for (int round = 0; round < 20'000; ++round) {
    std::string text;
    const int length = static_cast<int>(random() % 90);
    // Mostly clean text with a rare fault, so that faults land at every block position.
    for (int i = 0; i < length; ++i)
      text += pieces[random() % 100 < 97 ? random() % 3 == 0 ? 10 : 0 : random() % std::size(pieces)];
    for (const ControlPolicy policy : {ControlPolicy::AllowTabAndLineFeed, ControlPolicy::RefuseAll}) {
      const TextScan wide = detail::scan_text_wide(text, policy);
      const TextScan portable = detail::scan_text_portable(text, policy);
      ASSERT_EQ(wide.acceptable, portable.acceptable) << ::testing::PrintToString(text);
      ASSERT_EQ(detail::scan_text_wide(text, policy, Counting::Skip).acceptable, portable.acceptable);
      if (portable.acceptable) {
        ASSERT_EQ(wide.characters, portable.characters);
        ASSERT_EQ(portable.characters, utf8::count_scalars(text));
        ASSERT_EQ(count_characters(text), portable.characters);
      }
    }
  }
}

TEST(UnicodeText, SkippingCharactersMatchesStepping) {
  const std::string text = "a\u00e9\u4e2d\U0001F600 " + std::string(100, 'x') + "\u00e9" + std::string(70, 'y');
  for (std::uint64_t start = 0; start < 5; ++start) {
    for (std::uint64_t count = 0; count < 200; count += 7) {
      std::size_t expected = 0;
      std::uint64_t expected_passed = 0;
      for (std::uint64_t i = 0; i < start && expected < text.size(); ++i) expected = next_character_end(text, expected);
      const std::size_t from = expected;
      while (expected_passed < count && expected < text.size()) {
        expected = next_character_end(text, expected);
        ++expected_passed;
      }
      std::uint64_t passed = 0;
      ASSERT_EQ(skip_characters(text, from, count, passed), expected) << start << " " << count;
      ASSERT_EQ(passed, expected_passed);
    }
  }
}

TEST(StringViewSet, InsertsOnceAndFindsAfterGrowing) {
  std::vector<std::string> texts;
  for (int i = 0; i < 5000; ++i) texts.push_back("asset-" + std::to_string(i * 7919 % 100003));
  StringViewSet set;
  for (const std::string& text : texts) ASSERT_TRUE(set.insert(text));
  for (const std::string& text : texts) ASSERT_FALSE(set.insert(text));
  EXPECT_EQ(set.size(), texts.size());
  for (const std::string& text : texts) EXPECT_TRUE(set.contains(text));
  EXPECT_FALSE(set.contains("asset-x"));
  EXPECT_FALSE(set.contains(""));
  EXPECT_TRUE(set.insert(""));
  EXPECT_TRUE(set.contains(""));
  EXPECT_FALSE(StringViewSet().contains("a"));
}

}  // namespace
}  // namespace tamrel::document_canonical
