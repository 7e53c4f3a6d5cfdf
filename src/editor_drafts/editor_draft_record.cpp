#include "editor_drafts/editor_draft_record.h"

namespace tamrel {

std::string_view editor_draft_kind_name(EditorDraftKind kind) {
  switch (kind) {
    case EditorDraftKind::card:
      return "card";
    case EditorDraftKind::template_:
      return "template";
    case EditorDraftKind::bulk_cards:
      return "bulk_cards";
    case EditorDraftKind::ai_profile:
      return "ai_profile";
  }
  return "card";
}

std::optional<EditorDraftKind> editor_draft_kind_from_name(std::string_view name) {
  for (EditorDraftKind kind :
       {EditorDraftKind::card, EditorDraftKind::template_, EditorDraftKind::bulk_cards, EditorDraftKind::ai_profile}) {
    if (editor_draft_kind_name(kind) == name) return kind;
  }
  return std::nullopt;
}

bool editor_draft_kind_has_images(EditorDraftKind kind) {
  return kind == EditorDraftKind::card || kind == EditorDraftKind::template_;
}

}  // namespace tamrel
