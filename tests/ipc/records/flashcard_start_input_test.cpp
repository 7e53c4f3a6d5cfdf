// The input of starting flashcard generation for a document: both optional members may be left
// off the end of the array form, and the instructions are normalised in order (the size limit
// on the text as sent, then the control characters, then line breaks and trimming).
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "decode_input.h"
#include "refusal_cases.h"
#include "document_generation/flashcard_run_input.h"

namespace tamrel {
namespace {

using testing::decode_input;
using testing::refusal_of;


std::expected<RetryPdfGenerationInput, std::string> with_instructions(const std::string& text) {
  return decode_input<RetryPdfGenerationInput>(R"({"documentId":"d","generationInstructions":)" +
                                               json::write(json::Value(text)) + "}");
}

TEST(FlashcardStartInput, InstructionsAreBoundedCleanedAndTrimmed) {
  struct Row {
    std::string text;
    std::expected<std::optional<std::string>, std::string> expected;
  };
  const std::string limit = std::string(16380, 'x') + "\u00e9\u00e9";  // 16,384 bytes
  const std::vector<Row> rows = {
      {limit, limit},
      {limit + "y", std::unexpected(std::string(testing::kInstructionsTooLong))},
      {"a" + std::string(16384, ' '), std::unexpected(std::string(testing::kInstructionsTooLong))},
      {"", std::nullopt},
      {" \t\r\n \u3000", std::nullopt},
      {"a\r\nb", "a\nb"},
      {"a\rb", "a\nb"},
      {"a\fb", std::unexpected(std::string(testing::kInstructionsControlCharacters))},
      {"a\vb", std::unexpected(std::string(testing::kInstructionsControlCharacters))},
      {"a\x1b" "b", std::unexpected(std::string(testing::kInstructionsControlCharacters))},
      {"a\x7f", std::unexpected(std::string(testing::kInstructionsControlCharacters))},
      {"a\u0080", std::unexpected(std::string(testing::kInstructionsControlCharacters))},
      {"a\u009f", std::unexpected(std::string(testing::kInstructionsControlCharacters))},
      {"abc\v", std::unexpected(std::string(testing::kInstructionsControlCharacters))},
      {"abc\f", std::unexpected(std::string(testing::kInstructionsControlCharacters))},
      {"\u00a0 cards \U0001F600\u00a0about cells \u00a0", "cards \U0001F600\u00a0about cells"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text.substr(0, 24));
    auto decoded = with_instructions(row.text);
    if (row.expected) {
      ASSERT_TRUE(decoded) << decoded.error();
      EXPECT_EQ(decoded->generation_instructions, *row.expected);
    } else {
      EXPECT_EQ(decoded, std::unexpected(row.expected.error()));
    }
  }
}

TEST(FlashcardStartInput, OptionalMembersMayBeLeftOffTheArrayForm) {
  const RetryPdfGenerationInput bare{"d", std::nullopt, std::nullopt};
  EXPECT_EQ(decode_input<RetryPdfGenerationInput>(R"(["d"])"), bare);
  EXPECT_EQ(decode_input<RetryPdfGenerationInput>(R"(["d",null,null])"), bare);
  EXPECT_EQ(decode_input<RetryPdfGenerationInput>(R"({"documentId":"d","destinationDeckId":null})"), bare);
  EXPECT_EQ(decode_input<RetryPdfGenerationInput>(R"(["d"," x ","deck"])"), (RetryPdfGenerationInput{"d", "x", "deck"}));
  const std::vector<std::pair<std::string_view, std::string>> refused = {
      {"[]", "invalid length 0, expected struct RetryPdfGenerationInput with 3 elements"},
      {R"(["d",null,null,null])", "invalid length 4, expected fewer elements in array"},
      {"{}", "missing field `documentId`"},
      {R"({"documentId":null})", "invalid type: unit value, expected a string"},
      {R"({"documentId":"d","deckId":"x"})",
       "unknown field `deckId`, expected one of `documentId`, `generationInstructions`, `destinationDeckId`"},
      {"5", "invalid type: integer `5`, expected struct RetryPdfGenerationInput"},
      // The instruction refusal ends decoding before the later keys are looked at.
      {R"({"documentId":"d","generationInstructions":"\u0007","x":1})", std::string(testing::kInstructionsControlCharacters)},
  };
  for (const auto& [input, expected] : refused) EXPECT_EQ(refusal_of<RetryPdfGenerationInput>(input), expected) << input;
}

}  // namespace
}  // namespace tamrel
