#include "cards/question_grading.h"

#include <set>
#include <string>

#include "cards/question_errors.h"
#include "cards/response_checks.h"

namespace tamrel::cards {
namespace {

// Matching, grouping and ordering: incomplete until every required item is placed, then correct
// only when every one stands where it belongs.
Evaluation placement_evaluation(std::vector<ComponentFeedback> components, std::uint64_t matched, std::size_t answered,
                                std::size_t required, const json::Value& explanation) {
  Evaluation evaluation;
  evaluation.components = std::move(components);
  evaluation.matched_count = matched;
  evaluation.required_count = required;
  evaluation.verdict = answered != required  ? Verdict::Incomplete
                       : matched == required ? Verdict::Correct
                                             : Verdict::Incorrect;
  evaluation.explanation = rich_content_or_none(explanation);
  return evaluation;
}

// Selections or orderings must not outnumber the available identifiers and must name each
// available identifier at most once.
Result<void> check_unique_references(std::span<const std::string> references, const std::set<std::string>& available) {
  if (references.size() > available.size()) return std::unexpected(QuestionError::unsupported_item_count());
  std::set<std::string_view> seen;
  for (const std::string& reference : references) {
    if (!available.contains(reference) || !seen.insert(reference).second) {
      return std::unexpected(QuestionError::invalid_references());
    }
  }
  return {};
}

std::set<std::string> option_ids(std::span<const ChoiceOption> options) {
  std::set<std::string> ids;
  for (const ChoiceOption& option : options) ids.insert(option.id);
  return ids;
}

Result<Evaluation> grade(const SingleChoiceQuestion& question, const SingleChoiceResponse& response) {
  Evaluation evaluation;
  if (response.selected_option_id) {
    if (auto available = require_available_option(*response.selected_option_id, question.options); !available) {
      return std::unexpected(available.error());
    }
  }
  const bool correct = response.selected_option_id == question.correct_option_id;
  evaluation.verdict = !response.selected_option_id ? Verdict::Incomplete
                       : correct                    ? Verdict::Correct
                                                    : Verdict::Incorrect;
  evaluation.matched_count = correct ? 1 : 0;
  evaluation.required_count = 1;
  evaluation.components =
      build_single_choice_feedback(question.options, response.selected_option_id, question.correct_option_id);
  evaluation.explanation = rich_content_or_none(question.explanation);
  return evaluation;
}

Result<Evaluation> grade(const SelectAllQuestion& question, const SelectAllResponse& response) {
  if (auto valid = check_unique_references(response.selected_option_ids, option_ids(question.options)); !valid) {
    return std::unexpected(valid.error());
  }
  Evaluation evaluation;
  evaluation.matched_count = count_selected_correct(response.selected_option_ids, question.correct_option_ids);
  evaluation.required_count = question.correct_option_ids.size();
  evaluation.verdict = evaluation.matched_count == evaluation.required_count &&
                               evaluation.matched_count == response.selected_option_ids.size()
                           ? Verdict::Correct
                           : Verdict::Incorrect;
  evaluation.components =
      build_select_all_feedback(question.options, response.selected_option_ids, question.correct_option_ids);
  evaluation.explanation = rich_content_or_none(question.explanation);
  return evaluation;
}

Result<Evaluation> grade(const TrueFalseQuestion& question, const TrueFalseResponse& response) {
  Evaluation evaluation;
  const bool correct = response.selected == question.correct;
  evaluation.verdict = !response.selected ? Verdict::Incomplete : correct ? Verdict::Correct : Verdict::Incorrect;
  evaluation.matched_count = correct ? 1 : 0;
  evaluation.required_count = 1;
  evaluation.components.emplace_back(
      BooleanFeedback{response.selected, question.correct, rich_content_or_none(question.corrected_statement)});
  evaluation.explanation = rich_content_or_none(question.explanation);
  return evaluation;
}

Result<Evaluation> grade(const MatchingQuestion& question, const MatchingResponse& response) {
  std::set<std::string> items;
  std::set<std::string> targets;
  for (const MatchingPair& pair : question.pairs) {
    items.insert(pair.left.id);
    targets.insert(pair.right.id);
  }
  if (auto valid = check_response_assignments(response.assignments, items, targets, TargetUse::OnceOnly); !valid) {
    return std::unexpected(valid.error());
  }
  std::uint64_t matched = 0;
  auto components = build_matching_feedback(question.pairs, response.assignments, matched);
  return placement_evaluation(std::move(components), matched, response.assignments.size(), question.pairs.size(),
                              question.explanation);
}

Result<Evaluation> grade(const GroupingQuestion& question, const GroupingResponse& response) {
  std::set<std::string> items;
  for (const GroupedItem& item : question.items) items.insert(item.item.id);
  if (auto valid = check_response_assignments(response.assignments, items, collect_item_ids(question.categories),
                                              TargetUse::Reusable);
      !valid) {
    return std::unexpected(valid.error());
  }
  std::uint64_t matched = 0;
  auto components = build_grouping_feedback(question.items, response.assignments, matched);
  return placement_evaluation(std::move(components), matched, response.assignments.size(), question.items.size(),
                              question.explanation);
}

Result<Evaluation> grade(const OrderingQuestion& question, const OrderingResponse& response) {
  if (auto valid = check_unique_references(response.ordered_item_ids, collect_item_ids(question.items)); !valid) {
    return std::unexpected(valid.error());
  }
  std::uint64_t matched = 0;
  auto components = build_ordering_feedback(question.items, response.ordered_item_ids, matched);
  return placement_evaluation(std::move(components), matched, response.ordered_item_ids.size(), question.items.size(),
                              question.explanation);
}

}  // namespace

Result<Evaluation> evaluate_question_response(const QuestionDefinition& definition, const QuestionResponse& response) {
  if (auto budget = check_response_byte_budget(response, kResponseByteBudget); !budget) {
    return std::unexpected(budget.error());
  }
  // Image-occlusion questions have no response kind of their own, so this comes before the kind
  // comparison: otherwise every response to them would read as a kind mismatch.
  if (question_kind(definition) == QuestionKind::ImageOcclusion) {
    return std::unexpected(QuestionError::requires_self_rating());
  }
  if (response_kind(response) != question_kind(definition)) {
    return std::unexpected(QuestionError::response_kind_mismatch());
  }
  // The kinds are equal here, so exactly one pairing of question and response has a grader.
  return std::visit(
      [](const auto& question, const auto& answer) -> Result<Evaluation> {
        if constexpr (requires { grade(question, answer); }) {
          return grade(question, answer);
        } else {
          return std::unexpected(QuestionError::response_kind_mismatch());
        }
      },
      definition.question, response);
}

}  // namespace tamrel::cards
