#include "cards/questions/question_validation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/json/codec.h"
#include "cards/card_content_checks.h"
#include "tests/cards/questions/question_test_support.h"

namespace tamrel::cards {
namespace {

using namespace testing;

const std::string kUnits = "invalid_question|The question has an unsupported number of items.";
const std::string kMalformed = "invalid_question|The question has an unsupported or malformed structure.";
const std::string kReferences = "invalid_question|Question references must be unique and identify available items.";

std::vector<std::pair<std::string, std::string>> numbered_options(std::size_t count) {
  std::vector<std::pair<std::string, std::string>> options;
  for (std::size_t i = 0; i < count; ++i) options.emplace_back(id_number(i + 1), "option " + std::to_string(i));
  return options;
}

std::string occlusion(const std::string& rect, const std::string& question_id, const std::string& mask_ids) {
  return R"J({"schemaVersion":1,"question":{"kind":"image_occlusion","imageAssetId":")J" + id_of('f') +
         R"J(","masks":[{"id":")J" + id_of('1') + R"J(","rect":)J" + rect + R"J(},{"id":")J" + id_of('2') +
         R"J(","rect":{"x":0,"y":0,"width":0.1,"height":0.1}}],"questions":[{"id":")J" + question_id +
         R"J(","prompt":)J" + doc("Which?") + R"J(,"answer":)J" + doc("That") + R"J(,"maskIds":)J" + mask_ids +
         R"J(,"mode":"hide_target"}]}})J";
}

TEST(QuestionDefinitionRules, CountsReferencesAndIdentities) {
  const std::string a = id_of('a');
  const std::string b = id_of('b');
  struct Case {
    std::string text;
    std::string expected;
  };
  const std::string select_all_head = R"J({"schemaVersion":1,"question":{"kind":"select_all","prompt":)J" + doc("Q") +
                                      R"J(,"options":)J" + options_json({{a, "x"}, {b, "y"}});
  const std::string grouping_items = R"J(,"items":[{"item":{"id":")J" + id_of('1') + R"J(","content":)J" + doc("i1") +
                                     R"J(},"categoryId":")J" + a + R"J("},{"item":{"id":")J" + id_of('2') +
                                     R"J(","content":)J" + doc("i2") + R"J(},"categoryId":")J";
  const std::string grouping_head = R"J({"schemaVersion":1,"question":{"kind":"grouping","prompt":)J" + doc("G") +
                                    R"J(,"categories":)J" + items_json({{a, "A"}, {b, "B"}}) + grouping_items;
  const std::vector<Case> cases = {
      {single_choice(numbered_options(1), id_number(1)), kUnits},
      {single_choice(numbered_options(2), id_number(1)), "ok"},
      {single_choice(numbered_options(32), id_number(1)), "ok"},
      {single_choice(numbered_options(33), id_number(1)), kUnits},
      // Counts are checked before any field: a blank prompt does not hide a wrong count.
      {single_choice(numbered_options(1), id_number(1), " "), kUnits},
      {single_choice({{a, "x"}, {b, "y"}}, id_of('c')),
       "invalid_question|A question reference does not identify an available item."},
      {single_choice({{a, "x"}, {b, "x"}}, a), "invalid_question|Items on the same side must not have identical content."},
      {single_choice({{a, "x"}, {a, "y"}}, a), "invalid_question|Question item identities must be unique."},
      {single_choice({{"AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA", "x"}, {a, "y"}}, a), "ok"},
      {single_choice({{"abc", "x"}, {a, "y"}}, a), "invalid_identifier|The question item identifier is invalid."},
      {single_choice({{a, "x"}, {b, "y"}}, a, " "), "invalid_question|A required question field is empty."},
      {select_all_head + R"J(,"correctOptionIds":[]}})J", "ok"},
      {select_all_head + R"J(,"correctOptionIds":[")J" + a + "\",\"" + a + "\"]}}", kReferences},
      {select_all_head + R"J(,"correctOptionIds":[")J" + id_of('c') + "\"]}}", kReferences},
      {select_all_head + R"J(,"correctOptionIds":[")J" + a + "\",\"" + b + "\",\"" + a + "\"]}}", kUnits},
      {grouping_head + b + R"J("}]}})J", "ok"},
      {grouping_head + id_of('1') + R"J("}]}})J", "invalid_question|A question reference does not identify an available item."},
      // A grouped item reusing a category's identity.
      {R"J({"schemaVersion":1,"question":{"kind":"grouping","prompt":)J" + doc("G") + R"J(,"categories":)J" +
           items_json({{a, "A"}, {b, "B"}}) + R"J(,"items":[{"item":{"id":")J" + a + R"J(","content":)J" + doc("i1") +
           R"J(},"categoryId":")J" + a + R"J("},{"item":{"id":")J" + id_of('2') + R"J(","content":)J" + doc("i2") +
           R"J(},"categoryId":")J" + b + R"J("}]}})J",
       "invalid_question|Question item identities must be unique."},
      {matching({{id_of('1'), "l1"}, {id_of('2'), "l2"}}, {{id_of('3'), "same"}, {id_of('4'), "same"}}),
       "invalid_question|Matching requires unique content on each side. Use a grouping question when multiple items "
       "share the same answer."},
      {matching({{id_of('1'), "x"}, {id_of('2'), "y"}}, {{id_of('3'), "x"}, {id_of('4'), "y"}}), "ok"},
      {R"J({"schemaVersion":2,"question":{"kind":"true_false","statement":)J" + doc("s") + R"J(,"correct":true}})J",
       "unsupported_question_version|This question version is not supported."},
      {R"J({"question":{"kind":"true_false","statement":)J" + doc("s") + R"J(,"correct":true}})J", kMalformed},
      {occlusion(R"J({"x":0.5,"y":0,"width":0.5,"height":0.5})J", id_of('9'), "[\"" + id_of('1') + "\"]"), "ok"},
      {occlusion(R"J({"x":0.5,"y":0,"width":0.6,"height":0.5})J", id_of('9'), "[\"" + id_of('1') + "\"]"),
       "invalid_question|An image mask must be a finite, positive rectangle inside the image."},
      {occlusion(R"J({"x":0.5,"y":0,"width":0.5,"height":0})J", id_of('9'), "[\"" + id_of('1') + "\"]"),
       "invalid_question|An image mask must be a finite, positive rectangle inside the image."},
      {occlusion(R"J({"x":0.5,"y":0,"width":0.5,"height":0.5})J", id_of('1'), "[\"" + id_of('1') + "\"]"),
       "invalid_question|Question item identities must be unique."},
      {occlusion(R"J({"x":0.5,"y":0,"width":0.5,"height":0.5})J", id_of('9'), "[]"), kUnits},
      {occlusion(R"J({"x":0.5,"y":0,"width":0.5,"height":0.5})J", id_of('9'),
                 "[\"" + id_of('1') + "\",\"" + id_of('1') + "\"]"),
       kReferences},
      {occlusion(R"J({"x":1e400,"y":0,"width":0.5,"height":0.5})J", id_of('9'), "[\"" + id_of('1') + "\"]"), kMalformed},
  };
  for (const Case& c : cases) EXPECT_EQ(outcome(parse_validated_question(c.text)), c.expected) << c.text;
}

TEST(QuestionDefinitionRules, RichFieldsAndBudgets) {
  const std::string a = id_of('a');
  const std::string b = id_of('b');
  const std::string image = R"J({"type":"doc","content":[{"type":"image","attrs":{"assetId":")J" + id_of('e') +
                            R"J(","src":"study-asset://)J" + id_of('e') + R"J("}}]})J";
  const std::string math = R"J({"type":"doc","attrs":{"schemaVersion":3},"content":[{"type":"paragraph","content":[{"type":"inlineMath","attrs":{"latex":"x"}}]}]})J";
  auto with_prompt = [&](const std::string& prompt) {
    return R"J({"schemaVersion":1,"question":{"kind":"single_choice","prompt":)J" + prompt + R"J(,"options":)J" +
           options_json({{a, "x"}, {b, "y"}}) + R"J(,"correctOptionId":")J" + a + "\"}}";
  };
  auto with_image = parse_validated_question(with_prompt(image));
  ASSERT_TRUE(with_image) << outcome(with_image);
  EXPECT_EQ(with_image->asset_ids, std::vector<std::string>{id_of('e')});
  EXPECT_EQ(outcome(parse_validated_question(with_prompt(math))), "ok");
  EXPECT_EQ(outcome(parse_validated_question(with_prompt(R"J({"type":"doc","content":[]})J"))),
            "invalid_card_document|The doc node contains invalid nested content.");
  EXPECT_EQ(outcome(parse_validated_question(with_prompt(
                R"J({"type":"doc","content":[{"type":"paragraph","content":[{"type":"text","text":"x","marks":[{"type":"link","attrs":{"href":"javascript:x"}}]}]}]})J"))),
            "invalid_link|Enter a complete http, https, mailto, or tel address.");

  // Rich fields are held to 64 levels (here nested blockquotes push a value to depth 65).
  std::string deep = "{\"type\":\"paragraph\"}";
  for (int i = 0; i < 32; ++i) deep = R"J({"type":"blockquote","content":[)J" + deep + "]}";
  EXPECT_EQ(outcome(parse_validated_question(with_prompt(R"J({"type":"doc","content":[)J" + deep + "]}"))),
            "invalid_question|A question field is nested too deeply.");

  // Fields of about 127,000 bytes pass one by one but cross 1,000,000 bytes together at the
  // eighth option (built in code: its text would pass the text budget first).
  auto base = parse_validated_question(single_choice(numbered_options(9), id_number(1)));
  ASSERT_TRUE(base) << outcome(base);
  QuestionDefinition large = base->definition;
  auto& large_options = std::get<SingleChoiceQuestion>(large.question).options;
  for (std::size_t i = 0; i < large_options.size(); ++i) {
    large_options[i].content = json::decode_text<json::Value>(doc(std::string(127'800, 'w') + std::to_string(i))).value();
  }
  QuestionDefinition seven = large;
  std::get<SingleChoiceQuestion>(seven.question).options.resize(7);
  EXPECT_EQ(outcome(validate_question_definition(seven)), "ok");
  // The ninth option is broken, but the refusal comes at the eighth, where the total is crossed.
  large_options[8].content = json::Value(nullptr);
  EXPECT_EQ(outcome(validate_question_definition(large)), "invalid_question|The question data exceeds its byte budget.");
  // A single field over 128,000 bytes.
  EXPECT_EQ(outcome(parse_validated_question(single_choice({{a, std::string(128'000, 'w')}, {b, "y"}}, a))),
            "invalid_question|The question data exceeds its byte budget.");
  EXPECT_EQ(outcome(parse_validated_question(std::string(1'000'001, ' '))),
            "invalid_question|The question exceeds its byte budget.");
}

TEST(QuestionRecordReaders, StrictReadingOfTheStoredText) {
  const std::string a = id_of('a');
  const std::string b = id_of('b');
  const std::string prompt = doc("Q");
  const std::string options = options_json({{a, "x"}, {b, "y"}});
  struct Case {
    std::string text;
    bool accepted;
  };
  const std::vector<Case> cases = {
      // "kind" last reads like "kind" first.
      {R"J({"schemaVersion":1,"question":{"prompt":)J" + prompt + R"J(,"options":)J" + options +
           R"J(,"correctOptionId":")J" + a + R"J(","explanation":null,"kind":"single_choice"}})J",
       true},
      {R"J({"schemaVersion":1,"question":{"kind":"single_choice","prompt":)J" + prompt + R"J(,"prompt":)J" + prompt +
           R"J(,"options":)J" + options + R"J(,"correctOptionId":")J" + a + R"J("}})J",
       false},
      {R"J({"schemaVersion":1,"question":{"kind":"single_choice","kind":"single_choice","prompt":)J" + prompt +
           R"J(,"options":)J" + options + R"J(,"correctOptionId":")J" + a + R"J("}})J",
       false},
      // A member repeated inside an option, and a rationale given first as null.
      {R"J({"schemaVersion":1,"question":{"kind":"single_choice","prompt":)J" + prompt + R"J(,"options":[{"id":")J" + a +
           R"J(","id":")J" + a + R"J(","content":)J" + doc("x") + R"J(},{"id":")J" + b + R"J(","content":)J" + doc("y") +
           R"J(}],"correctOptionId":")J" + a + R"J("}})J",
       false},
      {R"J({"schemaVersion":1,"question":{"kind":"single_choice","prompt":)J" + prompt + R"J(,"options":[{"id":")J" + a +
           R"J(","content":)J" + doc("x") + R"J(,"rationale":null,"rationale":)J" + doc("r") + R"J(},{"id":")J" + b +
           R"J(","content":)J" + doc("y") + R"J(}],"correctOptionId":")J" + a + R"J("}})J",
       false},
      {R"J({"schemaVersion":1,"question":{"kind":"single_choice","Prompt":)J" + prompt + R"J(,"options":)J" + options +
           R"J(,"correctOptionId":")J" + a + R"J("}})J",
       false},
      {R"J({"schemaVersion":1,"question":{"kind":"SINGLE_CHOICE","prompt":)J" + prompt + R"J(,"options":)J" + options +
           R"J(,"correctOptionId":")J" + a + R"J("}})J",
       false},
      {R"J({"schemaVersion":1,"question":{"kind":"true_false","statement":)J" + doc("s") + R"J(,"correct":"true"}})J", false},
      {R"J({"schemaVersion":1,"question":{"kind":"true_false","statement":)J" + doc("s") + R"J(,"correct":true}})J", true},
      {R"J({"schemaVersion":1,"question":{"kind":"true_false","statement":)J" + doc("s") + R"J(,"correct":true}} x)J", false},
      // Positional forms: an ordering body as an array of the kind and its three members.
      {R"J({"schemaVersion":1,"question":["ordering",)J" + doc("Order") + "," + items_json({{a, "1"}, {b, "2"}}) +
           ",null]}",
       true},
      {R"J({"schemaVersion":1,"question":["ordering",)J" + doc("Order") + "," + items_json({{a, "1"}, {b, "2"}}) + "]}",
       false},
      {R"J([1,{"kind":"true_false","statement":)J" + doc("s") + R"J(,"correct":false}])J", true},
      {"{}", false},
      {"[", false},
      {R"J({"schemaVersion":-0,"question":{"kind":"true_false","statement":)J" + doc("s") + R"J(,"correct":true}})J", false},
  };
  for (const Case& c : cases) {
    const auto result = parse_validated_question(c.text);
    EXPECT_EQ(outcome(result), c.accepted ? "ok" : kMalformed) << c.text;
  }

  // A unit variant of the occlusion mode written as an object with an empty body.
  const std::string occluded = R"J({"schemaVersion":1,"question":{"kind":"image_occlusion","imageAssetId":")J" +
                               id_of('f') + R"J(","masks":[{"id":")J" + a +
                               R"J(","rect":[0,0,0.5,0.5]}],"questions":[{"id":")J" + b + R"J(","prompt":)J" +
                               doc("p") + R"J(,"answer":)J" + doc("a") + R"J(,"maskIds":[")J" + a +
                               R"J("],"mode":{"hide_all":{}}}]}})J";
  auto read = parse_validated_question(occluded);
  ASSERT_TRUE(read) << outcome(read);
  EXPECT_EQ(std::get<ImageOcclusionQuestion>(read->definition.question).questions[0].mode, OcclusionMode::hide_all);
}

TEST(QuestionDefinitionRules, ContentEqualityIgnoresMemberOrderButNotNumberKinds) {
  const std::string a = id_of('a');
  const std::string b = id_of('b');
  auto with_attrs = [&](const std::string& first, const std::string& second) {
    auto doc_with = [](const std::string& attrs) {
      return R"J({"type":"doc","content":[{"type":"table","content":[{"type":"tableRow","content":[{"type":"tableCell","attrs":)J" +
             attrs + R"J(,"content":[{"type":"paragraph","content":[{"type":"text","text":"x"}]}]}]}]}]})J";
    };
    return R"J({"schemaVersion":1,"question":{"kind":"single_choice","prompt":)J" + doc("Q") + R"J(,"options":[{"id":")J" +
           a + R"J(","content":)J" + doc_with(first) + R"J(},{"id":")J" + b + R"J(","content":)J" + doc_with(second) +
           R"J(}],"correctOptionId":")J" + a + "\"}}";
  };
  EXPECT_EQ(outcome(parse_validated_question(with_attrs(R"J({"colspan":1,"rowspan":2})J", R"J({"rowspan":2,"colspan":1})J"))),
            "invalid_question|Items on the same side must not have identical content.");
  EXPECT_EQ(outcome(parse_validated_question(with_attrs(R"J({"colspan":1})J", R"J({"colspan":1.0})J"))), "ok");
}

TEST(QuestionDefinitionRules, InstalledParserAndEncoding) {
  const auto previous_check = install_rich_document_check(nullptr);
  const auto previous_parser = install_question_definition_parser(nullptr);
  install_card_content_checks();
  const std::string text = single_choice({{id_of('a'), "x"}, {id_of('b'), "y"}}, id_of('a'));
  auto parsed = parse_question_definition(text);
  ASSERT_TRUE(parsed) << outcome(parsed);
  auto encoded = encode_validated_question(*parsed);
  ASSERT_TRUE(encoded);
  EXPECT_EQ(*encoded, R"J({"schemaVersion":1,"question":{"kind":"single_choice","prompt":)J" + doc("Q?") +
                          R"J(,"options":[{"id":")J" + id_of('a') + R"J(","content":)J" + doc("x") +
                          R"J(,"rationale":null},{"id":")J" + id_of('b') + R"J(","content":)J" + doc("y") +
                          R"J(,"rationale":null}],"correctOptionId":")J" + id_of('a') + R"J(","explanation":null}})J");
  EXPECT_EQ(outcome(parse_question_definition(single_choice({{id_of('a'), "x"}}, id_of('a')))), kUnits);
  EXPECT_EQ(outcome(validate_card_rich_document(json::Value(1))), "invalid_card_document|The card editor content is invalid.");
  install_rich_document_check(previous_check);
  install_question_definition_parser(previous_parser);
}

}  // namespace
}  // namespace tamrel::cards
