// The view of a practice attempt at one interactive question: the whole answer of the save,
// check and reveal commands and the `attempt` of `get_practice_question_attempt`. It holds the
// question as the learner is shown it (PresentedQuestionDto: tagged by `kind`, without the
// answers) and the attempt's progress (AttemptStateView: tagged by `phase`, with the saved or
// graded answer, or the revealed answer). Written by the result rules; rich content is free
// JSON, a null explanation meaning none. Plain values; any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "base/json/codec.h"
#include "cards/evaluation.h"
#include "cards/question_definition.h"
#include "practice/question_attempt.h"

namespace tamrel {

struct PresentedSingleChoiceQuestion {
  json::Value prompt;
  std::vector<cards::RichItem> options;
};
struct PresentedSelectAllQuestion {
  json::Value prompt;
  std::vector<cards::RichItem> options;
};
struct PresentedTrueFalseQuestion {
  json::Value statement;
};
struct PresentedMatchingQuestion {
  json::Value prompt;
  std::vector<cards::RichItem> items;
  std::vector<cards::RichItem> targets;
};
struct PresentedGroupingQuestion {
  json::Value prompt;
  std::vector<cards::RichItem> items;
  std::vector<cards::RichItem> categories;
};
struct PresentedOrderingQuestion {
  json::Value prompt;
  std::vector<cards::RichItem> items;
};
struct PresentedOcclusionQuestion {
  json::Value prompt;
  std::vector<cards::NormalizedRect> target_rectangles;
};

using PresentedQuestionDto =
    std::variant<PresentedSingleChoiceQuestion, PresentedSelectAllQuestion, PresentedTrueFalseQuestion,
                 PresentedMatchingQuestion, PresentedGroupingQuestion, PresentedOrderingQuestion,
                 PresentedOcclusionQuestion>;

constexpr auto describe_json(json::For<PresentedSingleChoiceQuestion>) {
  using R = PresentedSingleChoiceQuestion;
  return json::record<R>("PresentedSingleChoiceQuestion", json::required("prompt", &R::prompt),
                         json::required("options", &R::options));
}
constexpr auto describe_json(json::For<PresentedSelectAllQuestion>) {
  using R = PresentedSelectAllQuestion;
  return json::record<R>("PresentedSelectAllQuestion", json::required("prompt", &R::prompt),
                         json::required("options", &R::options));
}
constexpr auto describe_json(json::For<PresentedTrueFalseQuestion>) {
  return json::record<PresentedTrueFalseQuestion>("PresentedTrueFalseQuestion",
                                                  json::required("statement", &PresentedTrueFalseQuestion::statement));
}
constexpr auto describe_json(json::For<PresentedMatchingQuestion>) {
  using R = PresentedMatchingQuestion;
  return json::record<R>("PresentedMatchingQuestion", json::required("prompt", &R::prompt),
                         json::required("items", &R::items), json::required("targets", &R::targets));
}
constexpr auto describe_json(json::For<PresentedGroupingQuestion>) {
  using R = PresentedGroupingQuestion;
  return json::record<R>("PresentedGroupingQuestion", json::required("prompt", &R::prompt),
                         json::required("items", &R::items), json::required("categories", &R::categories));
}
constexpr auto describe_json(json::For<PresentedOrderingQuestion>) {
  using R = PresentedOrderingQuestion;
  return json::record<R>("PresentedOrderingQuestion", json::required("prompt", &R::prompt),
                         json::required("items", &R::items));
}
constexpr auto describe_json(json::For<PresentedOcclusionQuestion>) {
  using R = PresentedOcclusionQuestion;
  return json::record<R>("PresentedOcclusionQuestion", json::required("prompt", &R::prompt),
                         json::required("targetRectangles", &R::target_rectangles));
}
constexpr auto describe_json(json::For<PresentedQuestionDto>) {
  return json::tagged<PresentedQuestionDto>(
      "PresentedQuestionDto", "kind", json::variant<PresentedSingleChoiceQuestion>("single_choice", "SingleChoice"),
      json::variant<PresentedSelectAllQuestion>("select_all", "SelectAll"),
      json::variant<PresentedTrueFalseQuestion>("true_false", "TrueFalse"),
      json::variant<PresentedMatchingQuestion>("matching", "Matching"),
      json::variant<PresentedGroupingQuestion>("grouping", "Grouping"),
      json::variant<PresentedOrderingQuestion>("ordering", "Ordering"),
      json::variant<PresentedOcclusionQuestion>("image_occlusion", "ImageOcclusion"));
}

// Progress of an attempt still being answered: the last saved answer, if any.
struct AnsweringView {
  std::optional<practice::LearnerAnswer> saved_answer;
};
// Progress of an attempt whose first answer was graded.
struct CheckedView {
  std::string check_id;
  practice::LearnerAnswer first_answer;
  std::int64_t response_time_ms = 0;
  std::int64_t checked_at_ms = 0;
  cards::Evaluation evaluation;
};
// Progress of an attempt whose answer was shown.
struct RevealedView {
  std::string reveal_id;
  std::int64_t response_time_ms = 0;
  std::int64_t revealed_at_ms = 0;
  json::Value answer;
  json::Value explanation;  // null: none
};

using AttemptStateView = std::variant<AnsweringView, CheckedView, RevealedView>;

constexpr auto describe_json(json::For<AnsweringView>) {
  return json::record<AnsweringView>("AnsweringView", json::optional("savedAnswer", &AnsweringView::saved_answer));
}
constexpr auto describe_json(json::For<CheckedView>) {
  using R = CheckedView;
  return json::record<R>(
      "CheckedView", json::required("checkId", &R::check_id), json::required("firstAnswer", &R::first_answer),
      json::required("responseTimeMs", &R::response_time_ms), json::required("checkedAtMs", &R::checked_at_ms),
      json::required("evaluation", &R::evaluation));
}
constexpr auto describe_json(json::For<RevealedView>) {
  using R = RevealedView;
  return json::record<R>("RevealedView", json::required("revealId", &R::reveal_id),
                         json::required("responseTimeMs", &R::response_time_ms),
                         json::required("revealedAtMs", &R::revealed_at_ms), json::required("answer", &R::answer),
                         cards::optional_rich("explanation", &R::explanation));
}
constexpr auto describe_json(json::For<AttemptStateView>) {
  return json::tagged<AttemptStateView>("AttemptStateView", "phase", json::variant<AnsweringView>("answering"),
                                        json::variant<CheckedView>("checked"), json::variant<RevealedView>("revealed"));
}

// A practice attempt at one question instance, as the answer commands return it.
struct PracticeQuestionAttemptDto {
  std::string instance_id;
  std::int64_t revision = 0;
  bool assisted = false;
  PresentedQuestionDto question;
  AttemptStateView progress;
};
using AttemptViewDto = PracticeQuestionAttemptDto;

constexpr auto describe_json(json::For<PracticeQuestionAttemptDto>) {
  using R = PracticeQuestionAttemptDto;
  return json::record<R>("PracticeQuestionAttemptDto", json::required("instanceId", &R::instance_id),
                         json::required("revision", &R::revision), json::required("assisted", &R::assisted),
                         json::required("question", &R::question), json::required("progress", &R::progress));
}

}  // namespace tamrel
