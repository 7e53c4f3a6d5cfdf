// ProviderAnswer: the provider's structured answer to a tutor turn, with an optional quiz for the
// learner (PrivateQuiz, perhaps one of a numbered series) and optional grading of the learner's
// answer to an earlier quiz (QuizFeedback). Decoded from the provider's reply by the command-input
// rules; every record refuses unknown keys. The decoder checks keys, kinds and presence only:
// whether choices, counts and citations make sense is the tutor's check after decoding. The
// private quiz is written back (members in this order, none as null) when it is kept with the
// turn. Plain values; any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/json/codec.h"

namespace tamrel {

struct QuizSeries {
  std::int64_t number = 0;
  std::optional<std::int64_t> total;
  friend bool operator==(const QuizSeries&, const QuizSeries&) = default;
};
constexpr auto describe_json(json::For<QuizSeries>) {
  return json::record<QuizSeries>("QuizSeries", json::required("number", &QuizSeries::number),
                                  json::optional("total", &QuizSeries::total));
}

struct PrivateQuiz {
  std::string question;
  std::string expected_answer;
  std::vector<std::string> criteria;
  std::string explanation;
  std::vector<std::string> source_ids;
  std::vector<std::string> knowledge_unit_ids;
  std::vector<std::string> choices;
  std::optional<std::uint64_t> correct_choice;
  std::optional<std::int64_t> question_count;
  std::optional<QuizSeries> series;
  friend bool operator==(const PrivateQuiz&, const PrivateQuiz&) = default;
};
constexpr auto describe_json(json::For<PrivateQuiz>) {
  return json::record<PrivateQuiz>("PrivateQuiz", json::required("question", &PrivateQuiz::question),
                                   json::required("expectedAnswer", &PrivateQuiz::expected_answer),
                                   json::required("criteria", &PrivateQuiz::criteria),
                                   json::required("explanation", &PrivateQuiz::explanation),
                                   json::required("sourceIds", &PrivateQuiz::source_ids),
                                   json::required("knowledgeUnitIds", &PrivateQuiz::knowledge_unit_ids),
                                   json::defaulted("choices", &PrivateQuiz::choices),
                                   json::optional<json::Usize>("correctChoice", &PrivateQuiz::correct_choice),
                                   json::optional("questionCount", &PrivateQuiz::question_count),
                                   json::optional("series", &PrivateQuiz::series));
}

enum class QuizOutcome { correct, partial, incorrect, unclear };
constexpr auto describe_json(json::For<QuizOutcome>) {
  return json::enumeration<QuizOutcome>("QuizOutcome", {{QuizOutcome::correct, "correct"},
                                                        {QuizOutcome::partial, "partial"},
                                                        {QuizOutcome::incorrect, "incorrect"},
                                                        {QuizOutcome::unclear, "unclear"}});
}

// The codec of a list of booleans: std::vector<bool> hands out proxy references, which the
// sequence codec cannot decode into, so each element passes through a plain bool.
struct BooleanSequence {
  struct Element {
    bool value = false;
  };
  struct ElementCodec {
    template <class Src>
    static bool decode(Src& s, Element& element) {
      return json::Codec<bool>::decode(s, element.value);
    }
    static void encode(std::string& out, const Element& element) { json::Codec<bool>::encode(out, element.value); }
  };
  template <class Src>
  static bool decode(Src& s, std::vector<bool>& out) {
    std::vector<Element> elements;
    if (!json::SequenceOf<Element, ElementCodec>::decode(s, elements)) return false;
    out.clear();
    out.reserve(elements.size());
    for (const Element& element : elements) out.push_back(element.value);
    return true;
  }
  static void encode(std::string& out, const std::vector<bool>& values) {
    std::vector<Element> elements;
    elements.reserve(values.size());
    for (const bool value : values) elements.push_back(Element{value});
    json::SequenceOf<Element, ElementCodec>::encode(out, elements);
  }
};

struct QuizFeedback {
  QuizOutcome outcome = QuizOutcome::unclear;
  std::string explanation;
  std::vector<std::string> criteria_feedback;
  std::vector<bool> criteria_met;
  std::optional<std::uint64_t> chosen;
  friend bool operator==(const QuizFeedback&, const QuizFeedback&) = default;
};
constexpr auto describe_json(json::For<QuizFeedback>) {
  return json::record<QuizFeedback>("QuizFeedback", json::required("outcome", &QuizFeedback::outcome),
                                    json::required("explanation", &QuizFeedback::explanation),
                                    json::required("criteriaFeedback", &QuizFeedback::criteria_feedback),
                                    json::defaulted<BooleanSequence>("criteriaMet", &QuizFeedback::criteria_met),
                                    json::optional<json::Usize>("chosen", &QuizFeedback::chosen));
}

struct ProviderAnswer {
  std::string text;
  std::vector<std::string> source_ids;
  std::optional<PrivateQuiz> quiz;
  std::optional<QuizFeedback> feedback;
  friend bool operator==(const ProviderAnswer&, const ProviderAnswer&) = default;
};
constexpr auto describe_json(json::For<ProviderAnswer>) {
  return json::record<ProviderAnswer>("ProviderAnswer", json::required("text", &ProviderAnswer::text),
                                      json::required("sourceIds", &ProviderAnswer::source_ids),
                                      json::optional("quiz", &ProviderAnswer::quiz),
                                      json::optional("feedback", &ProviderAnswer::feedback));
}

}  // namespace tamrel
