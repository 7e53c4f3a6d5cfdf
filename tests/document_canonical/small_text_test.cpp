// Learning topic normalisation, sentence closing, identifier quoting, the search match
// expression and list placeholders.
#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "document_canonical/learning_topic.h"
#include "document_canonical/sql_text.h"

namespace tamrel::document_canonical {
namespace {

TEST(LearningTopic, ParentMustComeEarlier) {
  LearningTopicText topic{0, "Title", "Summary", {}, {}};
  const auto first = normalize_learning_topic(0, topic);
  ASSERT_FALSE(first.has_value());
  EXPECT_EQ(first.error(),
            CommandError("document_learning_plan_invalid", "Learning topic 1 must reference an earlier parent topic."));
  topic.parent = 5;
  EXPECT_EQ(normalize_learning_topic(3, topic).error().message,
            "Learning topic 4 must reference an earlier parent topic.");
  topic.parent = 2;
  EXPECT_TRUE(normalize_learning_topic(3, topic).has_value());
}

TEST(LearningTopic, TextsAreTrimmedFilledAndCut) {
  const auto blank = normalize_learning_topic(4, LearningTopicText{std::nullopt, " \n ", "\t", {}, {}});
  ASSERT_TRUE(blank.has_value());
  EXPECT_EQ(blank->title, "Learning topic 5");
  EXPECT_EQ(blank->summary, "Source-grounded learning material.");

  std::string long_title;
  for (int i = 0; i < 501; ++i) long_title += "\u00e9";
  const auto cut = normalize_learning_topic(0, LearningTopicText{std::nullopt, "  " + long_title, "s", {}, {}});
  EXPECT_EQ(cut->title, long_title.substr(0, 1000));
}

TEST(LearningTopic, ListsDropBlanksAndCaseRepeats) {
  std::vector<std::string> concepts;
  for (int i = 0; i < 70; ++i) concepts.push_back("concept " + std::to_string(i));
  const auto topic = normalize_learning_topic(
      1, LearningTopicText{
             0, "T", "S", {"Define X", " define x ", "", "Compare Y", "\u00c9t\u00e9", "\u00e9t\u00e9"}, concepts});
  ASSERT_TRUE(topic.has_value());
  EXPECT_EQ(topic->learning_objectives,
            (std::vector<std::string>{"Define X", "Compare Y", "\u00c9t\u00e9", "\u00e9t\u00e9"}));
  ASSERT_EQ(topic->key_concepts.size(), 64u);
  EXPECT_EQ(topic->key_concepts.back(), "concept 63");
  // Cutting keeps whole characters and does not trim again.
  const auto entry =
      normalize_learning_topic(0, LearningTopicText{std::nullopt, "T", "S", {std::string(1999, 'a') + " b"}, {}});
  EXPECT_EQ(entry->learning_objectives, std::vector<std::string>{std::string(1999, 'a') + " "});
}

TEST(SentenceClose, OnlyTheLastCharacterCounts) {
  EXPECT_EQ(close_sentence("Why?"), "Why?");
  EXPECT_EQ(close_sentence("Stop!"), "Stop!");
  EXPECT_EQ(close_sentence("Done."), "Done.");
  EXPECT_EQ(close_sentence("Note:"), "Note:.");
  EXPECT_EQ(close_sentence("He said \"yes.\""), "He said \"yes.\".");
  EXPECT_EQ(close_sentence(""), ".");
}

TEST(SqlIdentifiers, QuotesAreDoubled) {
  const std::vector<std::string> names = {"cards", "a\"b", "\"", ""};
  EXPECT_EQ(quote_sql_identifiers(names), (std::vector<std::string>{"\"cards\"", "\"a\"\"b\"", "\"\"\"\"", "\"\""}));
  EXPECT_TRUE(quote_sql_identifiers({}).empty());
}

TEST(FtsMatch, WordsAreQuotedAndJoined) {
  EXPECT_EQ(fts_match_expression("mito-chondria, ATP!"), "\"mito-chondria\" AND \"ATP\"");
  EXPECT_EQ(fts_match_expression("Zellmembran \u00a712 \u00b0 \u7d30\u80de x_y"),
            "\"Zellmembran\" AND \"12\" AND \"\u7d30\u80de\" AND \"x_y\"");
  EXPECT_EQ(fts_match_expression("\u00e9t\u00e9 \u0661\u0662 \u2167"),
            "\"\u00e9t\u00e9\" AND \"\u0661\u0662\" AND \"\u2167\"");
  EXPECT_EQ(fts_match_expression("\"quoted\"bad\xFFword"), "\"quoted\" AND \"bad\" AND \"word\"");
  EXPECT_EQ(fts_match_expression(" ,.!? \u00a7 "), std::nullopt);
  EXPECT_EQ(fts_match_expression(""), std::nullopt);
}

TEST(FtsMatch, WordsCloseAt64AndTwentyAreUsed) {
  EXPECT_EQ(fts_match_expression(std::string(130, 'a')),
            "\"" + std::string(64, 'a') + "\" AND \"" + std::string(64, 'a') + "\" AND \"aa\"");
  EXPECT_EQ(fts_match_expression(std::string(64, 'b')), "\"" + std::string(64, 'b') + "\"");
  EXPECT_EQ(fts_match_expression(std::string(65, 'b')), "\"" + std::string(64, 'b') + "\" AND \"b\"");
  std::string many;
  for (int i = 1; i <= 21; ++i) many += "w" + std::to_string(i) + " ";
  const auto expression = fts_match_expression(many);
  ASSERT_TRUE(expression.has_value());
  EXPECT_NE(expression->find("\"w20\""), std::string::npos);
  EXPECT_EQ(expression->find("w21"), std::string::npos);
  // A 10 MB query is read only as far as its twentieth word.
  std::string huge;
  for (int i = 0; i < 20; ++i) huge += "word ";
  huge += std::string(10 * 1024 * 1024, 'z');
  EXPECT_EQ(fts_match_expression(huge)->size(), 20 * 6 + 19 * 5);
}

TEST(TextPlaceholders, NumberingContinuesTheParameters) {
  using Parameter = std::variant<std::int64_t, std::string>;
  std::vector<Parameter> parameters = {std::int64_t{1}, std::string("deck")};
  const std::vector<std::string> texts = {"a", "b"};
  EXPECT_EQ(bind_text_placeholders(texts, parameters), (std::vector<std::string>{"?3", "?4"}));
  ASSERT_EQ(parameters.size(), 4u);
  EXPECT_EQ(std::get<std::string>(parameters[3]), "b");
  std::vector<std::string> plain;
  EXPECT_TRUE(bind_text_placeholders({}, plain).empty());
}

}  // namespace
}  // namespace tamrel::document_canonical
