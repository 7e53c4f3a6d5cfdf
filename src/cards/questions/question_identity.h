// What is derived from a validated interactive question and stored or compared elsewhere: the
// identity encoding (what the question asks and answers, without identifiers, lists in stored
// order) and its SHA-256 duplicate hash, the presentation keys of its cards, the display texts
// of the note, the answer and display text of one presentation, and the mask plan of an
// image-occlusion presentation. Pure functions; any thread.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/command_error.h"
#include "cards/question_definition.h"
#include "cards/questions/question_validation.h"

namespace tamrel::cards {

// The kind's wire name ("single_choice", ...).
std::string_view question_kind_name(QuestionKind kind);

// The compact identity document.
Result<std::string> encode_question_identity(const ValidatedQuestion& question);
// Lowercase hexadecimal SHA-256 of the identity document.
Result<std::string> question_duplicate_hash(const ValidatedQuestion& question);

// One key per occlusion question (its id, stored order); "main" for every other kind.
std::vector<std::string> question_presentation_keys(const ValidatedQuestion& question);

// Non-empty parts joined by "\n", at most 200,000 characters.
Result<std::string> question_search_text(const std::vector<std::string>& parts);

// The note's front and back texts; the back text names no correct option.
Result<std::pair<std::string, std::string>> question_display_texts(const ValidatedQuestion& question);

// The correct answer of one presentation as plain text, parts joined by "; ".
Result<std::string> question_answer_text(const ValidatedQuestion& question, std::string_view key);

// What one presentation shows: the plain text of its prompt (statement for true_false).
Result<std::string> resolve_question_presentation(const QuestionDefinition& definition, std::string_view key);

struct OcclusionMaskPlan {
  std::string image_asset_id;
  std::string target_id;
  std::vector<ImageMask> covered_masks;     // stored mask order
  std::vector<std::string> target_mask_ids;  // as listed by the occlusion question
};

Result<OcclusionMaskPlan> occlusion_mask_plan(const ValidatedQuestion& question, std::string_view key);

}  // namespace tamrel::cards
