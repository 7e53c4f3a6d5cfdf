#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/json/writer.h"
#include "cards/cloze/card_presentation.h"
#include "cards/cloze/cloze_markers.h"

namespace tamrel::cards {
namespace {

constexpr const char* kInvalidMarker =
    "invalid_cloze_marker|A fill-in-the-blank marker is incomplete or nested. Select text and use Mark as blank "
    "instead of typing marker braces manually.";

template <class T>
std::string outcome(const Result<T>& result) {
  return result ? std::string("ok") : result.error().code + "|" + result.error().message;
}

TEST(ClozeMarkers, MarkerTable) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"{{c0::x}}", kInvalidMarker},
      {"{{c10001::x}}", kInvalidMarker},
      {"{{c10000::x}}", "ok"},
      {"{{c1x::x}}", kInvalidMarker},
      {"{{C1::x}}", kInvalidMarker},
      {"{{c::x}}", kInvalidMarker},
      {"{{c1::   }}", kInvalidMarker},
      {"{{c1::}} and {{c2::b}}", kInvalidMarker},
      {"{{c1::a {{c2::b}} }}", kInvalidMarker},
      {"a }} {{c1::b}}", kInvalidMarker},
      {"a {{c1::b}} c {{", kInvalidMarker},
      {"a {{c1::b}} c }}", kInvalidMarker},
      {"{{c1::b", kInvalidMarker},
      {"{{c99999999999::b}}", kInvalidMarker},
      {"x {{y {{c1::b}}", "ok"},
      {"{{c01::x}}", "ok"},
      {"no marker here", "missing_cloze_blank|Mark at least one word or phrase as a blank."},
      {" \t ", "invalid_cloze_text|Fill-in-the-blank text must contain 1 to 200000 characters."},
      {std::string(200'001, 'x'), "invalid_cloze_text|Fill-in-the-blank text must contain 1 to 200000 characters."},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(outcome(parse_cloze_markers(text)), expected) << text;

  auto parsed = parse_cloze_markers("The capital of France is {{c01:: Paris }}.");
  ASSERT_TRUE(parsed);
  EXPECT_EQ(parsed->segments, (std::vector<ClozeSegment>{{false, 0, "The capital of France is "}, {true, 1, "Paris"}, {false, 0, "."}}));
  EXPECT_EQ(parsed->complete_statement, "The capital of France is Paris.");
  EXPECT_EQ(parsed->blank_numbers, std::vector<std::uint32_t>{1});
}

CardPresentationRequest cloze_request(std::string source, std::string mode) {
  CardPresentationRequest request;
  request.direction = "forward";
  request.note_type = "cloze";
  request.cloze_source = std::move(source);
  request.cloze_mode = std::move(mode);
  return request;
}

TEST(CardPresentation, FillInTheBlankCards) {
  auto one = resolve_card_presentation(cloze_request("The capital of France is {{c1::Paris}}.", "one_at_a_time"));
  ASSERT_TRUE(one) << outcome(one);
  EXPECT_EQ(one->card_label, "Fill in the blank · 1 alternating blank");
  EXPECT_EQ(one->prompt_text, "The capital of France is […].");
  EXPECT_EQ(one->answer_text, "Paris\n\nComplete statement: The capital of France is Paris.");

  const std::string source = "{{c1:: a }} and {{c2::b}} and {{c1::c}}";
  CardPresentationRequest keyed = cloze_request(source, "one_at_a_time");
  keyed.presentation_key = "cloze:1";
  auto first = resolve_card_presentation(keyed);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->prompt_text, "[…] and b and […]");
  EXPECT_TRUE(first->answer_text.starts_with("a · c\n\n"));
  EXPECT_EQ(first->card_label, "Fill in the blank · 2 alternating blanks");
  keyed.presentation_key = "cloze:+2";
  EXPECT_EQ(resolve_card_presentation(keyed)->prompt_text, "a and […] and c");
  auto all = resolve_card_presentation(cloze_request(source, "all_together"));
  ASSERT_TRUE(all);
  EXPECT_EQ(all->card_label, "Fill in the blank · all blanks");
  EXPECT_EQ(all->answer_text, "a · c · b\n\nComplete statement: a and b and c");
  EXPECT_EQ(json::write(all->answer_doc),
            R"J({"type":"doc","content":[{"type":"paragraph","content":[{"type":"text","text":"a · c · b"}]},{"type":"paragraph"},{"type":"paragraph","content":[{"type":"text","text":"Complete statement: a and b and c"}]}]})J");

  // Rotation over blanks 3 and 7.
  const std::string rotating = "{{c3::x}} {{c7::y}}";
  const std::vector<std::pair<std::int64_t, std::string>> rotations = {{0, "cloze:3"}, {1, "cloze:7"}, {2, "cloze:3"}, {-5, "cloze:3"}};
  for (const auto& [rotation, key] : rotations) {
    EXPECT_EQ(validate_cloze_mode("cloze", rotating, "one_at_a_time", rotation).value(), key) << rotation;
    CardPresentationRequest request = cloze_request(rotating, "one_at_a_time");
    request.rotation_number = rotation;
    EXPECT_EQ(resolve_card_presentation(request)->prompt_text, key == "cloze:3" ? "[…] y" : "x […]") << rotation;
  }
  EXPECT_EQ(validate_cloze_mode("cloze", "not parsed", "all_together", 0).value(), "cloze:all");
  EXPECT_EQ(validate_cloze_mode("basic", "", "", 0).value(), "");
  EXPECT_EQ(outcome(validate_cloze_mode("cloze", rotating, "both", 0)),
            "invalid_cloze_mode|Choose one-at-a-time or all-blanks-together Fill in the blank mode.");
}

TEST(CardPresentation, RefusalsAndBasicCards) {
  CardPresentationRequest missing = cloze_request("{{c1::a}} {{c2::b}}", "one_at_a_time");
  missing.presentation_key = "cloze:5";
  EXPECT_EQ(outcome(resolve_card_presentation(missing)),
            "invalid_cloze_variant|The selected Fill in the blank presentation no longer exists.");
  missing.presentation_key = "cloze:all";
  EXPECT_EQ(outcome(resolve_card_presentation(missing)),
            "invalid_cloze_variant|This Fill in the blank card is not configured to hide every blank together.");
  missing.presentation_key = "cloze:x";
  EXPECT_EQ(outcome(resolve_card_presentation(missing)),
            "invalid_cloze_variant|The selected Fill in the blank presentation no longer exists.");
  CardPresentationRequest reversed = cloze_request("{{c1::a}}", "all_together");
  reversed.direction = "reverse";
  EXPECT_EQ(outcome(resolve_card_presentation(reversed)),
            "invalid_generated_card|The Fill in the blank note contains an unsupported active card identity.");

  CardPresentationRequest basic;
  basic.note_type = "basic";
  basic.direction = "reverse";
  basic.front_doc = R"J({"type":"doc","content":[{"type":"paragraph"}]})J";
  basic.back_doc = R"J({"type":"doc","content":[]})J";
  basic.front_text = "Q";
  basic.back_text = "A";
  auto reverse = resolve_card_presentation(basic);
  ASSERT_TRUE(reverse) << outcome(reverse);
  EXPECT_EQ(reverse->card_label, "Reverse");
  EXPECT_EQ(reverse->prompt_text, "A");
  EXPECT_EQ(json::write(reverse->prompt_doc), basic.back_doc);
  basic.direction = "sideways";
  EXPECT_EQ(outcome(resolve_card_presentation(basic)),
            "invalid_generated_card|A Basic note contains an unsupported generated-card direction.");
  basic.direction = "forward";
  basic.front_doc = "{";
  EXPECT_EQ(resolve_card_presentation(basic).error().code, "serialization_error");
}

}  // namespace
}  // namespace tamrel::cards
