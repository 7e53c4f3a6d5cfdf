// The interface checkpoint's section: twelve wire names in a fixed order ("study-guides" with a
// hyphen), also accepted as a one-key object whose value is null, alike from a parsed value
// (the command input) and from JSON text (the checkpoint file); written as its wire name.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "decode_input.h"
#include "ui_checkpoints/ui_checkpoint.h"

namespace tamrel {
namespace {

using testing::refusal_of;

constexpr const char* kSections =
    "`home`, `overview`, `lessons`, `podcasts`, `decks`, `study-guides`, `documents`, `notes`, `review`, `tutor`, "
    "`analytics`, `settings`";

// The reason a text is refused on the text road (its position left aside), or "decoded".
std::string text_road_refusal(const std::string& text) {
  auto decoded = json::decode_text<CheckpointSection>(text, json::command_input_rules);
  return decoded ? std::string("decoded") : decoded.error().reason;
}

TEST(CheckpointSection, BothRoadsTakeTheTwelveNamesOrAOneKeyObject) {
  // `text_outcome`: the text road's reason where the reader, looking at the text itself,
  // refuses a value that is neither a string nor an object before any type is named.
  struct Case {
    const char* input;
    std::string outcome;
    std::optional<CheckpointSection> section;
    const char* text_outcome = nullptr;
  };
  const Case cases[] = {
      {R"("study-guides")", "decoded", CheckpointSection::study_guides},
      {R"("home")", "decoded", CheckpointSection::home},
      {R"("settings")", "decoded", CheckpointSection::settings},
      {R"({"decks":null})", "decoded", CheckpointSection::decks},
      {R"(  { "tutor" : null }  )", "decoded", CheckpointSection::tutor},
      {R"("study_guides")", std::string("unknown variant `study_guides`, expected one of ") + kSections, {}},
      {R"("Study-guides")", std::string("unknown variant `Study-guides`, expected one of ") + kSections, {}},
      {R"({"study_guides":null})", std::string("unknown variant `study_guides`, expected one of ") + kSections, {}},
      {R"({"decks":true})", "invalid type: boolean `true`, expected unit", {}},
      {R"({"decks":null,"home":null})", "invalid value: map, expected map with a single key", {}, "expected value"},
      {R"({})", "invalid value: map, expected map with a single key", {}, "expected value"},
      {"5", "invalid type: integer `5`, expected string or map", {}, "expected value"},
      {"null", "invalid type: unit value, expected string or map", {}, "expected value"},
      {R"(["decks"])", "invalid type: sequence, expected string or map", {}, "expected value"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    EXPECT_EQ(refusal_of<CheckpointSection>(c.input), c.outcome);
    EXPECT_EQ(text_road_refusal(c.input), c.text_outcome != nullptr ? c.text_outcome : c.outcome);
    if (c.section) {
      EXPECT_EQ(testing::decode_input<CheckpointSection>(c.input), *c.section);
      EXPECT_EQ(json::decode_text<CheckpointSection>(c.input, json::command_input_rules), *c.section);
    }
  }
}

TEST(CheckpointSection, EncodingWritesTheWireName) {
  const struct {
    CheckpointSection section;
    const char* written;
  } cases[] = {
      {CheckpointSection::home, R"("home")"},
      {CheckpointSection::decks, R"("decks")"},
      {CheckpointSection::study_guides, R"("study-guides")"},
      {CheckpointSection::settings, R"("settings")"},
  };
  for (const auto& c : cases) EXPECT_EQ(json::encode(c.section), c.written);
}

}  // namespace
}  // namespace tamrel
