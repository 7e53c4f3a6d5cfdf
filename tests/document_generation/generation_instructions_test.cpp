// The normaliser of the learner's generation instructions: the size limit before the control
// characters, line breaks made uniform, white space trimmed, empty text dropped.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "document_generation/generation_instructions.h"

namespace tamrel {
namespace {

constexpr const char* kTooLong =
    "Generation instructions must fit within 16 KiB of UTF-8 text. Shorten the instructions before starting; they "
    "have not been truncated.";
constexpr const char* kControls =
    "Generation instructions contain unsupported control characters. Use ordinary text, tabs, and line breaks.";

TEST(GenerationInstructions, NormalisedOrRefused) {
  const std::string limit(kGenerationInstructionsMaxBytes, 'a');
  const std::string two_byte_limit = [] {
    std::string text;
    for (std::size_t i = 0; i < kGenerationInstructionsMaxBytes / 2; ++i) text += "\xc3\xa9";  // é
    return text;
  }();
  const struct {
    std::optional<std::string> input;
    std::optional<std::string> normalised;  // when accepted
    const char* refusal;                    // nullptr when accepted
  } cases[] = {
      {std::nullopt, std::nullopt, nullptr},
      {"", std::nullopt, nullptr},
      {" \t\r\n \r\n\xc2\xa0", std::nullopt, nullptr},
      {"a\r\nb\rc", "a\nb\nc", nullptr},
      {"\r\r\n\n", std::nullopt, nullptr},
      {"  keep\ttabs\xc2\xa0inside \n", "keep\ttabs\xc2\xa0inside", nullptr},
      {"line one\n\nline two", "line one\n\nline two", nullptr},
      {limit, limit, nullptr},
      {two_byte_limit, two_byte_limit, nullptr},
      {limit + "a", std::nullopt, kTooLong},
      {two_byte_limit + " ", std::nullopt, kTooLong},
      // The size is judged before the characters.
      {std::string(kGenerationInstructionsMaxBytes, '\f') + "a", std::nullopt, kTooLong},
      {"a\fb", std::nullopt, kControls},
      {std::string("a\0b", 3), std::nullopt, kControls},
      {"a\x1b[0m", std::nullopt, kControls},
      {"a\x7f", std::nullopt, kControls},
      {"a\xc2\x85", std::nullopt, kControls},
      {"a\xc2\x9f", std::nullopt, kControls},
      {"\xc2\xa0\xc2\x80", std::nullopt, kControls},
  };
  for (const auto& c : cases) {
    const std::string shown = c.input ? c.input->substr(0, 40) : "<none>";
    auto outcome = normalize_generation_instructions(c.input);
    if (c.refusal == nullptr) {
      ASSERT_TRUE(outcome) << shown << ": " << outcome.error().message;
      EXPECT_EQ(*outcome, c.normalised) << shown;
    } else {
      ASSERT_FALSE(outcome) << shown;
      EXPECT_EQ(outcome.error(), CommandError("invalid_generation_instructions", c.refusal)) << shown;
    }
  }
}

}  // namespace
}  // namespace tamrel
