// RetryPdfGenerationInput: the input record of the commands that run flashcard generation for
// one document (`run_document_flashcard_generation`, `start_document_flashcard_generation`):
// the document, the learner's instructions (normalised while they are decoded) and the deck
// that receives the cards. Both optional members may also be left off the end of the array
// form. Plain values; any thread.
#pragma once

#include <optional>
#include <string>

#include "base/json/codec.h"
#include "document_generation/generation_instructions.h"

namespace tamrel {

struct RetryPdfGenerationInput {
  std::string document_id;
  std::optional<std::string> generation_instructions;
  std::optional<std::string> destination_deck_id;
  friend bool operator==(const RetryPdfGenerationInput&, const RetryPdfGenerationInput&) = default;
};
constexpr auto describe_json(json::For<RetryPdfGenerationInput>) {
  using R = RetryPdfGenerationInput;
  return json::record<R>("RetryPdfGenerationInput", json::required("documentId", &R::document_id),
                         json::optional_with_default("generationInstructions", &R::generation_instructions)
                             .normalised_by(&normalize_generation_instructions),
                         json::optional_with_default("destinationDeckId", &R::destination_deck_id));
}

}  // namespace tamrel
