// The building blocks of grading: the byte budget of a response, the reference and assignment
// checks that refuse malformed responses (all "invalid_question"), and the per-kind feedback
// builders, which never fail and return one component per option, pair or item in the question's
// order. Identifiers compare as exact byte strings; sets are ordered by bytes. Pure; any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/command_error.h"
#include "cards/evaluation.h"
#include "cards/question_definition.h"
#include "cards/question_response.h"

namespace tamrel::cards {

// The budget of one encoded response, inclusive.
inline constexpr std::size_t kResponseByteBudget = 16'384;

// The length of the response's compact JSON encoding when it is at most `limit` bytes;
// otherwise "The question data exceeds its byte budget."
Result<std::size_t> check_response_byte_budget(const QuestionResponse& response, std::size_t limit);

// Succeeds when some option's id equals `option_id`; otherwise "A question reference does not
// identify an available item."
Result<void> require_available_option(std::string_view option_id, std::span<const ChoiceOption> options);

// The items' identifiers, sorted by bytes, repeats collapsed.
std::set<std::string> collect_item_ids(std::span<const RichItem> items);

enum class TargetUse : std::uint8_t { OnceOnly, Reusable };

// Refuses more assignments than distinct items ("A response has more assignments than items.")
// before looking at any identifier; then, in order, an unknown item or target, an item assigned
// twice, or a once-only target used twice ("A response contains an invalid or duplicate
// assignment.").
Result<void> check_response_assignments(std::span<const Assignment> assignments, const std::set<std::string>& items,
                                        const std::set<std::string>& targets, TargetUse target_use);

// How many selected identifiers are among the correct ones (each selection counted).
std::uint64_t count_selected_correct(std::span<const std::string> selected, std::span<const std::string> correct);

std::vector<ComponentFeedback> build_single_choice_feedback(std::span<const ChoiceOption> options,
                                                            const std::optional<std::string>& selected,
                                                            std::string_view correct_option_id);
std::vector<ComponentFeedback> build_select_all_feedback(std::span<const ChoiceOption> options,
                                                         std::span<const std::string> selected,
                                                         std::span<const std::string> correct);
// The builders below add the components answered as expected to `matched`.
std::vector<ComponentFeedback> build_matching_feedback(std::span<const MatchingPair> pairs,
                                                       std::span<const Assignment> assignments, std::uint64_t& matched);
std::vector<ComponentFeedback> build_grouping_feedback(std::span<const GroupedItem> items,
                                                       std::span<const Assignment> assignments, std::uint64_t& matched);
std::vector<ComponentFeedback> build_ordering_feedback(std::span<const RichItem> items,
                                                       std::span<const std::string> ordered_item_ids,
                                                       std::uint64_t& matched);

}  // namespace tamrel::cards
