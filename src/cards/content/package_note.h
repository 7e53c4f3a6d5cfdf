// The check of one note from a deck package before it is imported: exactly one content owner
// (two rich sides for a recall note, one question definition for an interactive note), the
// content validated as an edit in this library would be, and every derived column (canonical
// content, plain texts, duplicate hash) recomputed here, so a package cannot bring texts or
// hashes that disagree with its content. Pure; any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "base/command_error.h"
#include "base/json/value.h"
#include "cards/questions/question_validation.h"

namespace tamrel::cards {

// The columns of a package's `notes` row that the check reads or replaces; the caller keeps
// the others as they are.
struct PackageNote {
  std::string note_type;       // "basic", "cloze" or "interactive"
  std::string content_format;  // "tiptap-json" or "question-json"
  std::optional<json::Value> front_doc;
  std::optional<json::Value> back_doc;
  std::string front_text;
  std::string back_text;
  std::string duplicate_hash;
  std::int64_t reverse_enabled = 0;
  std::string cloze_source;
  std::optional<std::string> question_definition;
};

struct RecallPackageNote {};
using PackageNoteKind = std::variant<RecallPackageNote, ValidatedQuestion>;

// Recall, or interactive with its validated definition; refuses competing or missing owners
// ("invalid_deck_package"); question refusals keep their own codes.
Result<PackageNoteKind> classify_package_note(const PackageNote& note);

// The note with its content in canonical form and its derived columns recomputed. A recall
// note's duplicate hash is always recomputed from its derived texts: a hash brought by the
// package would make duplicate lookups miss or mis-compare the note.
Result<PackageNote> prepare_package_note(PackageNote note);

}  // namespace tamrel::cards
