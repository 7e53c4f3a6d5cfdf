#include "cards/content/text_marks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/cards/content/content_test_support.h"

namespace tamrel::cards {
namespace {

using testing::outcome;
using testing::parse_json;

constexpr const char* kInvalidLink = "invalid_link|Enter a complete http, https, mailto, or tel address.";

TEST(TextFormattingMarks, MarkShapesTable) {
  struct Case {
    const char* mark;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {R"({"type":"bold","attrs":null})", "ok"},
      {R"({"type":"bold","attrs":{}})", "ok"},
      {R"({"type":"bold","attrs":{"color":"#000000"}})",
       "invalid_card_document|The bold formatting mark contains an unsupported attribute: color."},
      {R"({"type":"textStyle"})", "ok"},
      {R"({"type":"highlight"})", "ok"},
      {R"({"type":"highlight","attrs":{"color":"#ABCdef"}})", "ok"},
      {R"({"type":"highlight","attrs":{"color":"#abc"}})", "invalid_card_style|The selected highlight color is invalid."},
      {R"({"type":"textStyle","attrs":{"color":"#1234567"}})", "invalid_card_style|The selected text color is invalid."},
      {R"({"type":"textStyle","attrs":{"backgroundColor":3}})",
       "invalid_card_style|The selected background color is invalid."},
      {R"({"type":"textStyle","attrs":{"fontFamily":"serif; color: red"}})",
       "invalid_card_style|The selected font family is invalid."},
      {R"({"type":"textStyle","attrs":{"fontFamily":"Georgia, 'Times New Roman', serif","fontSize":null}})", "ok"},
      // The first attribute in the checking order is reported, whatever the member order.
      {R"({"type":"textStyle","attrs":{"lineHeight":"9","fontSize":"7px"}})",
       "invalid_card_style|Card font sizes must be between 8 and 96 pixels."},
      {R"(["bold"])", "invalid_card_document|Every text formatting mark must be a JSON object."},
      {R"({"attrs":{}})", "invalid_card_document|A text formatting mark is missing its type."},
      {R"({"type":"bold","x":1})", "invalid_card_document|The text formatting mark contains an unsupported property: x."},
      {R"({"type":"blink"})", "unsupported_card_content|The card contains unsupported text formatting: blink."},
      {R"({"type":"bold","attrs":[]})", "invalid_card_document|Text formatting attributes must be a JSON object."},
      {R"({"type":"link"})", "invalid_link|The card link has no address."},
      {R"({"type":"link","attrs":{"href":5}})", "invalid_link|The card link has no address."},
      {R"({"type":"link","attrs":{"href":"HTTPS://host","target":null}})", "ok"},
      {R"({"type":"link","attrs":{"href":"https://host","target":"_self"}})",
       "invalid_link|Card links may only open in a new external window."},
      {R"({"type":"link","attrs":{"href":"https://host","target":"_blank","rel":"noopener","class":"a\nb"}})",
       "invalid_card_document|The link class is invalid."},
      {R"({"type":"link","attrs":{"href":"https://host","rel":1}})", "invalid_card_document|The link relationship must be text."},
  };
  for (const Case& c : cases) EXPECT_EQ(outcome(validate_text_mark(parse_json(c.mark))), c.expected) << c.mark;
}

TEST(TextFormattingMarks, FontSizesAndLineHeights) {
  const std::vector<std::pair<const char*, std::string>> sizes = {
      {"16px", "ok"},
      {"+16px", "ok"},
      {"8px", "ok"},
      {"96px", "ok"},
      {"7px", "invalid_card_style|Card font sizes must be between 8 and 96 pixels."},
      {"97px", "invalid_card_style|Card font sizes must be between 8 and 96 pixels."},
      {"99999px", "invalid_card_style|The selected card font size is invalid."},
      {"16 px", "invalid_card_style|The selected card font size is invalid."},
      {"16.5px", "invalid_card_style|The selected card font size is invalid."},
      {"-16px", "invalid_card_style|The selected card font size is invalid."},
      {"+-16px", "invalid_card_style|The selected card font size is invalid."},
      {"++16px", "invalid_card_style|The selected card font size is invalid."},
      {"+px", "invalid_card_style|The selected card font size is invalid."},
      {"px", "invalid_card_style|The selected card font size is invalid."},
      {"x", "invalid_card_style|Card font sizes must be expressed in pixels."},
      {"16PX", "invalid_card_style|Card font sizes must be expressed in pixels."},
  };
  for (const auto& [text, expected] : sizes) EXPECT_EQ(outcome(parse_card_font_size(text)), expected) << text;

  const std::string range = "invalid_card_style|Card line height must be between 0.8 and 3.0.";
  const std::string invalid = "invalid_card_style|The selected line height is invalid.";
  const std::vector<std::pair<const char*, std::string>> heights = {
      {"1.5", "ok"},   {"3", "ok"},         {"0.8", "ok"},      {"+1.5", "ok"},      {"3.0000001", "ok"},
      {"3.0000002", range}, {"0.79", range}, {"inf", range},      {"NaN", range},      {"-1", range},
      {"1e400", range}, {"1.5em", invalid}, {" 1.5", invalid},  {"", invalid},       {"+-1", invalid},
  };
  for (const auto& [text, expected] : heights) EXPECT_EQ(outcome(parse_card_line_height(text)), expected) << text;
}

TEST(TextFormattingMarks, LinkAddresses) {
  const std::vector<std::pair<std::string, bool>> addresses = {
      {"https://example.org", true},
      {"HTTPS://host", true},
      {"Http://host/path?q#f", true},
      {"mailto:a@b.c", true},
      {"tel:+123", true},
      {"https://", false},
      {"https:///x", false},
      {"http://?q", false},
      {"mailto:", false},
      {"tel:", false},
      {"ftp://host", false},
      {"javascript:alert(1)", false},
      {"/relative/path", false},
      {"https://host/a b", false},
      {"https://host/\u00a0", false},
      {"https://host/\u2009", false},
      {"https://host/\u0085", false},
      {"", false},
      {"https://" + std::string(1'992, 'a'), true},
      {"https://" + std::string(1'993, 'a'), false},
  };
  for (const auto& [href, accepted] : addresses) {
    EXPECT_EQ(outcome(validate_link_address(href)), accepted ? "ok" : kInvalidLink) << href;
  }
}

}  // namespace
}  // namespace tamrel::cards
