// Builders of question definition texts for the question-rule tests: rich documents of one
// paragraph, 32-digit identifiers and whole definitions per kind.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "cards/questions/question_validation.h"

namespace tamrel::cards::testing {

inline std::string doc(std::string_view text) {
  return std::string(R"J({"type":"doc","content":[{"type":"paragraph","content":[{"type":"text","text":")J") +
         std::string(text) + "\"}]}]}";
}

// The identifier made of 32 copies of `c`, or of a number written in 32 digits.
inline std::string id_of(char c) { return std::string(32, c); }
inline std::string id_number(std::size_t n) {
  std::string digits = std::to_string(n);
  return std::string(32 - digits.size(), '0') + digits;
}

inline std::string options_json(const std::vector<std::pair<std::string, std::string>>& options) {
  std::string text = "[";
  for (std::size_t i = 0; i < options.size(); ++i) {
    if (i > 0) text += ",";
    text += R"J({"id":")J" + options[i].first + R"J(","content":)J" + doc(options[i].second) + "}";
  }
  return text + "]";
}

inline std::string single_choice(const std::vector<std::pair<std::string, std::string>>& options, std::string_view correct,
                                 std::string_view prompt = "Q?") {
  return R"J({"schemaVersion":1,"question":{"kind":"single_choice","prompt":)J" + doc(prompt) +
         R"J(,"options":)J" + options_json(options) + R"J(,"correctOptionId":")J" + std::string(correct) + "\"}}";
}

inline std::string items_json(const std::vector<std::pair<std::string, std::string>>& items) {
  return options_json(items);
}

inline std::string ordering(const std::vector<std::pair<std::string, std::string>>& items) {
  return R"J({"schemaVersion":1,"question":{"kind":"ordering","prompt":)J" + doc("Order") + R"J(,"items":)J" +
         items_json(items) + "}}";
}

inline std::string matching(const std::vector<std::pair<std::string, std::string>>& lefts,
                            const std::vector<std::pair<std::string, std::string>>& rights) {
  std::string pairs = "[";
  for (std::size_t i = 0; i < lefts.size(); ++i) {
    if (i > 0) pairs += ",";
    pairs += R"J({"left":{"id":")J" + lefts[i].first + R"J(","content":)J" + doc(lefts[i].second) +
             R"J(},"right":{"id":")J" + rights[i].first + R"J(","content":)J" + doc(rights[i].second) + "}}";
  }
  return R"J({"schemaVersion":1,"question":{"kind":"matching","prompt":)J" + doc("Match") + R"J(,"pairs":)J" + pairs +
         "]}}";
}

inline ValidatedQuestion validated(const std::string& text) {
  auto question = parse_validated_question(text);
  EXPECT_TRUE(question.has_value()) << (question ? "" : question.error().message) << "\n" << text;
  return question ? std::move(*question) : ValidatedQuestion{};
}

template <class T>
std::string outcome(const Result<T>& result) {
  if (result) return "ok";
  return result.error().code + "|" + result.error().message;
}

}  // namespace tamrel::cards::testing
