// Input records of the interactive-question editor: saving a question note (new, or an edit of
// an existing note) into a deck; the draft preview's record is declared with the previews
// (cards/previews) and included here for the editor's callers. The question travels as JSON text
// inside a string (`definitionJson`) that is kept unread here — the operations parse it as a
// QuestionDefinition — so an object in its place is refused as the wrong type while a string
// that is not JSON decodes. Both records refuse unknown keys. Plain values; any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/json/codec.h"
#include "cards/previews/draft_preview_records.h"
#include "cards/question_response.h"
#include "editor_drafts/editor_draft_inputs.h"

namespace tamrel {

// `save_question_note`. Its array form has exactly 9 elements: `tags` and `allowDuplicate` may be
// passed over, but the optional members after them must be given (null for none).
struct SaveQuestionNoteInput {
  std::string operation_id;
  std::optional<std::string> note_id;
  std::optional<std::int64_t> revision;
  std::string deck_id;
  json::JsonText definition_json;
  std::vector<std::string> tags;
  bool allow_duplicate = false;
  std::optional<std::string> asset_draft_id;
  std::optional<EditorDraftCommitRef> editor_draft;
  friend bool operator==(const SaveQuestionNoteInput&, const SaveQuestionNoteInput&) = default;
};
constexpr auto describe_json(json::For<SaveQuestionNoteInput>) {
  using R = SaveQuestionNoteInput;
  return json::record<R>("SaveQuestionNoteInput", json::required("operationId", &R::operation_id),
                         json::optional("noteId", &R::note_id), json::optional("revision", &R::revision),
                         json::required("deckId", &R::deck_id), json::required("definitionJson", &R::definition_json),
                         json::defaulted("tags", &R::tags), json::defaulted("allowDuplicate", &R::allow_duplicate),
                         json::optional("assetDraftId", &R::asset_draft_id),
                         json::optional("editorDraft", &R::editor_draft));
}

}  // namespace tamrel
