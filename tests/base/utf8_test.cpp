#include "base/utf8.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace tamrel::utf8 {
namespace {

std::string bytes(std::initializer_list<unsigned> values) {
  std::string text;
  for (const unsigned value : values) {
    text.push_back(static_cast<char>(value));
  }
  return text;
}

std::string scalar(char32_t value) {
  std::string text;
  append_scalar(text, value);
  return text;
}

// An independent reading of "well-formed": decode by bit patterns alone, then require that the
// value is a scalar value and that encoding it again gives back exactly the same bytes.
bool reference_is_valid(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t length = 0;
    char32_t value = 0;
    if (lead < 0x80) {
      length = 1;
      value = lead;
    } else if ((lead & 0xE0) == 0xC0) {
      length = 2;
      value = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
      length = 3;
      value = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
      length = 4;
      value = lead & 0x07;
    } else {
      return false;
    }
    if (i + length > text.size()) {
      return false;
    }
    for (std::size_t k = 1; k < length; ++k) {
      const auto byte = static_cast<unsigned char>(text[i + k]);
      if ((byte & 0xC0) != 0x80) {
        return false;
      }
      value = value << 6 | (byte & 0x3F);
    }
    if (value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
      return false;
    }
    if (scalar(value) != text.substr(i, length)) {
      return false;
    }
    i += length;
  }
  return true;
}

struct ValidityCase {
  const char* name;
  std::string text;
  bool valid;
};

TEST(Utf8Validation, AcceptsWellFormedAndRefusesEachIllFormedKind) {
  const std::vector<ValidityCase> cases = {
      {"empty", "", true},
      {"ascii with nul", std::string("a\0b", 3), true},
      {"U+0080 smallest two-byte", bytes({0xC2, 0x80}), true},
      {"U+07FF largest two-byte", bytes({0xDF, 0xBF}), true},
      {"U+0800 smallest three-byte", bytes({0xE0, 0xA0, 0x80}), true},
      {"U+D7FF below surrogates", bytes({0xED, 0x9F, 0xBF}), true},
      {"U+E000 above surrogates", bytes({0xEE, 0x80, 0x80}), true},
      {"U+FFFF", bytes({0xEF, 0xBF, 0xBF}), true},
      {"U+10000 smallest four-byte", bytes({0xF0, 0x90, 0x80, 0x80}), true},
      {"U+10FFFF largest scalar", bytes({0xF4, 0x8F, 0xBF, 0xBF}), true},
      {"overlong NUL C0 80", bytes({0xC0, 0x80}), false},
      {"overlong C1 BF", bytes({0xC1, 0xBF}), false},
      {"overlong three-byte for U+07FF", bytes({0xE0, 0x9F, 0xBF}), false},
      {"overlong three-byte for U+0000", bytes({0xE0, 0x80, 0x80}), false},
      {"overlong four-byte for U+FFFF", bytes({0xF0, 0x8F, 0xBF, 0xBF}), false},
      {"surrogate U+D800", bytes({0xED, 0xA0, 0x80}), false},
      {"surrogate U+DFFF", bytes({0xED, 0xBF, 0xBF}), false},
      {"surrogate pair as CESU-8", bytes({0xED, 0xA0, 0xBD, 0xED, 0xB8, 0x80}), false},
      {"U+110000", bytes({0xF4, 0x90, 0x80, 0x80}), false},
      {"lead F5", bytes({0xF5, 0x80, 0x80, 0x80}), false},
      {"lead FF", bytes({0xFF}), false},
      {"five-byte form", bytes({0xF8, 0x88, 0x80, 0x80, 0x80}), false},
      {"stray continuation", bytes({0x80}), false},
      {"truncated two-byte", bytes({0xC3}), false},
      {"truncated three-byte", bytes({0xE2, 0x82}), false},
      {"truncated four-byte", bytes({0xF0, 0x9F, 0x98}), false},
      {"truncated three-byte before ascii", bytes({0xE2, 0x82, 0x41}), false},
      {"too many continuations", bytes({0xC3, 0xA9, 0xA9}), false},
  };
  for (const ValidityCase& c : cases) {
    EXPECT_EQ(is_valid(c.text), c.valid) << c.name;
    EXPECT_EQ(reference_is_valid(c.text), c.valid) << "reference disagrees on " << c.name;
  }
}

// The ASCII fast path skips sixteen bytes at a time; a bad byte must be found at every position
// relative to those blocks, including the last bytes that do not fill a block.
TEST(Utf8Validation, FindsIllFormedByteAtEveryPositionOfLongAsciiText) {
  const std::string ascii(53, 'x');
  ASSERT_TRUE(is_valid(ascii));
  for (std::size_t position = 0; position < ascii.size(); ++position) {
    for (const unsigned bad : {0x80u, 0xC3u, 0xFFu}) {
      std::string text = ascii;
      text[position] = static_cast<char>(bad);
      EXPECT_FALSE(is_valid(text)) << "byte " << bad << " at " << position;
    }
    std::string text = ascii;
    text.replace(position, 1, "\xC3\xA9");
    EXPECT_TRUE(is_valid(text)) << "two-byte character at " << position;
  }
}

TEST(Utf8Validation, AgreesWithReferenceOnAllShortByteStrings) {
  std::string text;
  for (unsigned first = 0; first < 256; ++first) {
    text = bytes({first});
    ASSERT_EQ(is_valid(text), reference_is_valid(text)) << first;
    for (unsigned second = 0; second < 256; ++second) {
      text = bytes({first, second});
      ASSERT_EQ(is_valid(text), reference_is_valid(text)) << first << " " << second;
    }
  }
  // Three-byte strings whose first byte can lead a longer sequence, and four-byte strings with a
  // sample of last bytes: what decides validity there is the lead and second byte.
  for (unsigned first = 0xC0; first < 256; ++first) {
    for (unsigned second = 0; second < 256; ++second) {
      for (unsigned third = 0; third < 256; ++third) {
        text = bytes({first, second, third});
        ASSERT_EQ(is_valid(text), reference_is_valid(text)) << first << " " << second << " " << third;
      }
      for (const unsigned last : {0x00u, 0x7Fu, 0x80u, 0xBFu, 0xC0u}) {
        text = bytes({first, second, 0x80, last});
        ASSERT_EQ(is_valid(text), reference_is_valid(text)) << first << " " << second << " " << last;
      }
    }
  }
}

TEST(Utf8Scalars, EveryScalarValueRoundTripsThroughAppendAndDecode) {
  for (char32_t value = 0; value <= 0x10FFFF; ++value) {
    if (value == 0xD800) {
      value = 0xE000;
    }
    const std::string text = scalar(value);
    const std::size_t expected_length = value < 0x80 ? 1 : value < 0x800 ? 2 : value < 0x10000 ? 3 : 4;
    ASSERT_EQ(text.size(), expected_length) << std::hex << static_cast<std::uint32_t>(value);
    ASSERT_TRUE(is_valid(text)) << std::hex << static_cast<std::uint32_t>(value);
    std::size_t offset = 0;
    ASSERT_EQ(decode_next(text, offset), value);
    ASSERT_EQ(offset, text.size());
  }
}

TEST(Utf8Scalars, AppendWritesReplacementForNonScalarValues) {
  for (const char32_t value : {char32_t{0xD800}, char32_t{0xDFFF}, char32_t{0x110000}, char32_t{0xFFFFFFFF}}) {
    EXPECT_EQ(scalar(value), "\xEF\xBF\xBD") << std::hex << static_cast<std::uint32_t>(value);
  }
}

TEST(Utf8Scalars, DecodeNextStepsOverIllFormedBytesOneAtATime) {
  // 'a', truncated E2 82 before 'b', a stray continuation, an overlong C0 80, a surrogate, U+1F600.
  const std::string text = "a" + bytes({0xE2, 0x82}) + "b" + bytes({0x80, 0xC0, 0x80}) +
                           bytes({0xED, 0xA0, 0x80}) + bytes({0xF0, 0x9F, 0x98, 0x80});
  const std::vector<std::optional<char32_t>> expected = {
      U'a', std::nullopt, std::nullopt, U'b', std::nullopt, std::nullopt, std::nullopt,
      std::nullopt, std::nullopt, std::nullopt, char32_t{0x1F600}};
  std::vector<std::optional<char32_t>> decoded;
  std::size_t offset = 0;
  while (offset < text.size()) {
    decoded.push_back(decode_next(text, offset));
  }
  EXPECT_EQ(decoded, expected);
  EXPECT_EQ(count_scalars(text), expected.size());

  EXPECT_EQ(decode_next(text, offset), std::nullopt);
  EXPECT_EQ(offset, text.size()) << "at the end the offset stays put";
  std::size_t past_end = text.size() + 5;
  EXPECT_EQ(decode_next(text, past_end), std::nullopt);
  EXPECT_EQ(past_end, text.size() + 5);
}

TEST(Utf8Scalars, CountsScalarsNotBytes) {
  EXPECT_EQ(count_scalars(""), 0u);
  EXPECT_EQ(count_scalars("h\xC3\xA9llo \xE2\x82\xAC \xF0\x9F\x98\x80"), 9u);
  // Long enough for the sixteen-byte ASCII blocks, with a multi-byte character between them.
  const std::string mixed = std::string(20, 'a') + "\xE4\xB8\xAD" + std::string(17, 'b');
  EXPECT_EQ(count_scalars(mixed), 38u);
  EXPECT_EQ(count_scalars(std::string(20, 'a') + "\xFF" + std::string(16, 'b')), 37u);
}

TEST(Utf8Cutting, CutAtBoundaryNeverSplitsACharacter) {
  // "a" é(2) "b" €(3) "c" 😀(4) "d": byte offsets of boundaries 0 1 3 4 7 8 12 13.
  const std::string text = "a\xC3\xA9" "b\xE2\x82\xAC" "c\xF0\x9F\x98\x80" "d";
  const std::vector<std::size_t> expected_lengths = {0, 1, 1, 3, 4, 4, 4, 7, 8, 8, 8, 8, 12, 13, 13, 13};
  for (std::size_t max_bytes = 0; max_bytes < expected_lengths.size(); ++max_bytes) {
    const std::string_view cut = cut_at_boundary(text, max_bytes);
    EXPECT_EQ(cut.size(), expected_lengths[max_bytes]) << "max_bytes " << max_bytes;
    EXPECT_EQ(cut.data(), text.data());
    EXPECT_TRUE(is_valid(cut)) << "max_bytes " << max_bytes;
  }
  EXPECT_EQ(cut_at_boundary(text, std::string::npos), text);
}

TEST(Utf8Cutting, CutAtBoundaryTreatsIllFormedBytesAsSingleUnits) {
  struct Case {
    const char* name;
    std::string text;
    std::size_t max_bytes;
    std::size_t expected;
  };
  const std::vector<Case> cases = {
      {"run of stray continuations", bytes({0x80, 0x80, 0x80, 0x80, 0x80, 0x80}), 3, 3},
      {"truncated sequence before ascii", "a" + bytes({0xE2, 0x82}) + "b", 2, 2},
      {"overlong is not one character", bytes({0xC0, 0x80, 0x41}), 1, 1},
      {"surrogate is not one character", bytes({0xED, 0xA0, 0x80}), 2, 2},
      {"stray continuation after a two-byte character", bytes({0xC3, 0xA9, 0x80, 0x41}), 2, 2},
      {"stray continuation after a four-byte character", bytes({0xF0, 0x9F, 0x98, 0x80, 0x80}), 4, 4},
      {"well-formed four-byte after stray bytes", bytes({0x80, 0xF0, 0x9F, 0x98, 0x80}), 3, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(cut_at_boundary(c.text, c.max_bytes).size(), c.expected) << c.name;
  }
}

TEST(Utf8Cutting, PrefixScalarsTakesWholeCharacters) {
  const std::string text = "a\xC3\xA9" "b\xE2\x82\xAC" "c\xF0\x9F\x98\x80" "d";
  const std::vector<std::size_t> expected_lengths = {0, 1, 3, 4, 7, 8, 12, 13, 13};
  for (std::size_t count = 0; count < expected_lengths.size(); ++count) {
    EXPECT_EQ(prefix_scalars(text, count).size(), expected_lengths[count]) << count;
  }
  EXPECT_EQ(prefix_scalars("", 3), "");
  EXPECT_EQ(prefix_scalars("a" + bytes({0xE2, 0x82}) + "b", 2).size(), 2u)
      << "an ill-formed byte is one unit, as count_scalars counts it";
}

// An independent reading of the replacement rule: the length of a sequence comes from the lead
// byte's bit pattern; when those bytes are not well-formed, the maximal subpart is the longest
// start of them that some continuation bytes can still complete, and at least one byte.
std::string reference_lossy(std::string_view text, std::size_t& replaced) {
  std::string out;
  std::size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t length = 1;
    if ((lead & 0xE0) == 0xC0) length = 2;
    if ((lead & 0xF0) == 0xE0) length = 3;
    if ((lead & 0xF8) == 0xF0) length = 4;
    if (i + length <= text.size() && reference_is_valid(text.substr(i, length))) {
      out.append(text.substr(i, length));
      i += length;
      continue;
    }
    std::size_t subpart = 1;
    for (std::size_t k = std::min(length - 1, text.size() - i); k > 1; --k) {
      bool completes = false;
      for (unsigned next = 0x80; next <= 0xBF && !completes; ++next) {
        const std::string candidate = std::string(text.substr(i, k)) + static_cast<char>(next) +
                                      std::string(length - k - 1, static_cast<char>(0x80));
        completes = reference_is_valid(candidate);
      }
      if (completes) {
        subpart = k;
        break;
      }
    }
    out.append("\xEF\xBF\xBD");
    ++replaced;
    i += subpart;
  }
  return out;
}

TEST(Utf8Lossy, ReplacesEachMaximalIllFormedSubpartWithOneReplacementCharacter) {
  const std::string r = "\xEF\xBF\xBD";
  const std::string ascii(20, 'x');
  struct Case {
    const char* name;
    std::string text;
    std::string expected;
    std::size_t replaced;
  };
  const std::vector<Case> cases = {
      {"empty", "", "", 0},
      {"well-formed text unchanged", "h\xC3\xA9llo \xF0\x9F\x98\x80", "h\xC3\xA9llo \xF0\x9F\x98\x80", 0},
      {"truncated three-byte is one subpart", "a" + bytes({0xE2, 0x82}) + "b", "a" + r + "b", 1},
      {"truncated four-byte at the end", bytes({0xF0, 0x9F, 0x98}), r, 1},
      {"stray continuations one by one", bytes({0x80, 0xBF}), r + r, 2},
      {"overlong form byte by byte", bytes({0xE0, 0x80, 0xAF}), r + r + r, 3},
      {"surrogate byte by byte", bytes({0xED, 0xA0, 0x80}), r + r + r, 3},
      {"above U+10FFFF byte by byte", bytes({0xF4, 0x90, 0x80, 0x80}), r + r + r + r, 4},
      {"bad byte inside long ascii runs", ascii + bytes({0xE2, 0x82}) + ascii, ascii + r + ascii, 1},
      {"bad byte at the end of a sixteen-byte block", std::string(15, 'x') + bytes({0xFF}) + ascii,
       std::string(15, 'x') + r + ascii, 1},
  };
  for (const Case& c : cases) {
    std::string out = "kept:";
    EXPECT_EQ(append_lossy(out, c.text), c.replaced) << c.name;
    EXPECT_EQ(out, "kept:" + c.expected) << c.name;
  }
}

TEST(Utf8Lossy, AgreesWithReferenceOnAllShortStringsOfTheBytesThatMatter) {
  // Every lead-byte class, the edges of the narrowed second-byte ranges, and ASCII.
  const std::vector<unsigned> alphabet = {0x41, 0x7F, 0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF, 0xC0, 0xC1,
                                          0xC2, 0xDF, 0xE0, 0xE1, 0xED, 0xEF, 0xF0, 0xF1, 0xF4, 0xF5, 0xFF};
  std::vector<std::string> texts = {""};
  for (std::size_t length = 1; length <= 4; ++length) {
    std::vector<std::string> longer;
    for (const std::string& text : texts) {
      if (text.size() != length - 1) continue;
      for (const unsigned byte : alphabet) longer.push_back(text + static_cast<char>(byte));
    }
    texts.insert(texts.end(), longer.begin(), longer.end());
  }
  for (const std::string& text : texts) {
    std::size_t expected_replaced = 0;
    const std::string expected = reference_lossy(text, expected_replaced);
    std::string out;
    ASSERT_EQ(append_lossy(out, text), expected_replaced) << testing::PrintToString(text);
    ASSERT_EQ(out, expected) << testing::PrintToString(text);
    ASSERT_TRUE(is_valid(out));
  }
}

struct TrimCase {
  const char* name;
  std::string text;
  std::string start_trimmed;
  std::string end_trimmed;
};

TEST(Utf8WhiteSpace, TrimsUnicodeWhiteSpaceOnly) {
  const std::string nbsp = "\xC2\xA0";
  const std::string next_line = "\xC2\x85";
  const std::string ogham_space = "\xE1\x9A\x80";
  const std::string ideographic_space = "\xE3\x80\x80";
  const std::string line_separator = "\xE2\x80\xA8";
  const std::string narrow_nbsp = "\xE2\x80\xAF";
  const std::string zero_width_space = "\xE2\x80\x8B";
  const std::string byte_order_mark = "\xEF\xBB\xBF";
  const std::vector<TrimCase> cases = {
      {"empty", "", "", ""},
      {"ascii", " \t\n\v\f\rx y\r\n ", "x y\r\n ", " \t\n\v\f\rx y"},
      {"no-break space", nbsp + "x" + nbsp, "x" + nbsp, nbsp + "x"},
      {"next line", next_line + "x" + next_line, "x" + next_line, next_line + "x"},
      {"ogham and ideographic space", ogham_space + ideographic_space + "\xE4\xB8\xAD" + ideographic_space,
       "\xE4\xB8\xAD" + ideographic_space, ogham_space + ideographic_space + "\xE4\xB8\xAD"},
      {"line separator and narrow no-break space", line_separator + "x" + narrow_nbsp,
       "x" + narrow_nbsp, line_separator + "x"},
      {"zero-width space is not white space", zero_width_space + " x " + zero_width_space,
       zero_width_space + " x " + zero_width_space, zero_width_space + " x " + zero_width_space},
      {"byte order mark is not white space", byte_order_mark + "x", byte_order_mark + "x",
       byte_order_mark + "x"},
      {"unit separator U+001F is not white space", "\x1F x \x1F", "\x1F x \x1F", "\x1F x \x1F"},
      {"interior white space stays", " a" + nbsp + "b ", "a" + nbsp + "b ", " a" + nbsp + "b"},
      {"only white space", " " + nbsp + ideographic_space + "\t", "", ""},
      {"ill-formed byte stops trimming", " " + bytes({0xA0}) + " ", bytes({0xA0}) + " ",
       " " + bytes({0xA0})},
      {"truncated no-break space is not white space", "x " + bytes({0xC2}), "x " + bytes({0xC2}),
       "x " + bytes({0xC2})},
      {"stray continuation after white space", "x" + nbsp + bytes({0xA0}), "x" + nbsp + bytes({0xA0}),
       "x" + nbsp + bytes({0xA0})},
  };
  for (const TrimCase& c : cases) {
    EXPECT_EQ(trim_start(c.text), c.start_trimmed) << c.name;
    EXPECT_EQ(trim_end(c.text), c.end_trimmed) << c.name;
    EXPECT_EQ(trim_white_space(c.text), trim_end(trim_start(c.text))) << c.name;
    EXPECT_EQ(is_white_space_only(c.text), c.start_trimmed.empty()) << c.name;
  }
}

TEST(Utf8WhiteSpace, WhiteSpaceOnlyIsTrueForEmptyAndFalseForInvisibleNonSpace) {
  EXPECT_TRUE(is_white_space_only(""));
  EXPECT_TRUE(is_white_space_only("\xE3\x80\x80\xE2\x80\xA9 \n"));
  EXPECT_FALSE(is_white_space_only("\xE2\x80\x8B"));
  EXPECT_FALSE(is_white_space_only(" " + bytes({0xFF})));
}

}  // namespace
}  // namespace tamrel::utf8
