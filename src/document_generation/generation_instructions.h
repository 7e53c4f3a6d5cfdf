// The learner's instructions for a flashcard generation run, and the input record of
// `generate_more_pdf_flashcards` that carries them. Pure functions; any thread.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "base/command_error.h"
#include "base/json/codec.h"

namespace tamrel {

inline constexpr std::size_t kGenerationInstructionsMaxBytes = 16 * 1024;

// None stays none. More than 16 KiB of UTF-8 is refused, then any control character other
// than tab, line feed and carriage return (characters below 32, and 127 to 159); both refusals
// have the code "invalid_generation_instructions". Otherwise CR LF and lone CR become LF, the
// text is trimmed of Unicode white space, and empty text becomes none. Nothing is truncated.
Result<std::optional<std::string>> normalize_generation_instructions(std::optional<std::string> text);

// `generate_more_pdf_flashcards`: `generationInstructions` is normalised while it is decoded.
struct GenerateMorePdfFlashcardsInput {
  std::string document_id;
  std::optional<std::string> generation_instructions;
  friend bool operator==(const GenerateMorePdfFlashcardsInput&, const GenerateMorePdfFlashcardsInput&) = default;
};
constexpr auto describe_json(json::For<GenerateMorePdfFlashcardsInput>) {
  return json::record<GenerateMorePdfFlashcardsInput>(
      "GenerateMorePdfFlashcardsInput", json::required("documentId", &GenerateMorePdfFlashcardsInput::document_id),
      json::optional("generationInstructions", &GenerateMorePdfFlashcardsInput::generation_instructions)
          .normalised_by(&normalize_generation_instructions));
}

}  // namespace tamrel
