// The source notes' decode step: what decodes, and the refusal carrying the first 300 characters
// of the decoding message (or of the reader's message, for text that is not JSON).
#include <gtest/gtest.h>

#include <string>

#include "ai/document_intelligence/source_notes.h"
#include "base/json/json.h"
#include "tests/support/parsed_json.h"
#include "tests/support/repeated_text.h"
#include "tests/support/result_text.h"

namespace tamrel {
namespace {

std::string outcome(const Result<SourceNotes>& notes) {
  return testing::result_text(notes, [](const SourceNotes& decoded) { return json::encode(decoded); });
}

const std::string kOffSchema = "ai_document_output_invalid: The notes do not match their schema: ";

TEST(SourceNotesReply, NotesDecodeOrAreRefusedWithTheStartOfTheDecodingMessage) {
  // 400 three-byte characters in an unknown key: 300 whole characters of the message are kept.
  const std::string long_key = testing::repeated("\xE2\x82\xAC", 400);
  const std::string kept_key = testing::repeated("\xE2\x82\xAC", 285);
  struct Case {
    std::string reply;
    std::string expected;
  };
  const Case cases[] = {
      {R"({"title":"T","sections":[]})", R"({"title":"T","sections":[]})"},
      {R"({"title":"T","sections":[{"heading":"H","paragraphs":["p"],"keyPoints":["k"]},["H2",[],[]]]})",
       R"({"title":"T","sections":[{"heading":"H","paragraphs":["p"],"keyPoints":["k"]},{"heading":"H2","paragraphs":[],"keyPoints":[]}]})"},
      {R"({"title":"T","sections":[{"heading":"H","paragraphs":[]}]})", kOffSchema + "missing field `keyPoints`"},
      {R"({"title":"T","sections":[{"heading":"H","paragraphs":"p","keyPoints":[]}]})",
       kOffSchema + "invalid type: string \"p\", expected a sequence"},
      {R"({"title":"T","sections":[],"summary":""})", kOffSchema + "unknown field `summary`, expected `title` or `sections`"},
      {R"({"title":"T","sections":[{"heading":"H","paragraphs":[],"keyPoints":[],"notes":[]}]})",
       kOffSchema + "unknown field `notes`, expected one of `heading`, `paragraphs`, `keyPoints`"},
      {R"({"title":null,"sections":[]})", kOffSchema + "invalid type: unit value, expected a string"},
      {R"({"sections":[]})", kOffSchema + "missing field `title`"},
      {R"({"title":"T","sections":[],")" + long_key + R"(":1})", kOffSchema + "unknown field `" + kept_key},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reply.substr(0, 80));
    EXPECT_EQ(outcome(validate_source_notes(testing::parsed_json(c.reply))), c.expected);
  }
  EXPECT_EQ(outcome(validate_source_notes_text(R"({"title":"T",)")), kOffSchema + "EOF while parsing a value at line 1 column 13");
  EXPECT_EQ(outcome(validate_source_notes_text(R"({"title":"T","sections":[]})")), R"({"title":"T","sections":[]})");
}

}  // namespace
}  // namespace tamrel
