#include "cards/content/package_note.h"

#include <utility>

#include "cards/content/card_sides.h"
#include "cards/content/duplicate_hash.h"
#include "cards/questions/question_identity.h"

namespace tamrel::cards {
namespace {

std::unexpected<CommandError> package_error(std::string message) {
  return fail("invalid_deck_package", std::move(message));
}

bool is_present(const std::optional<json::Value>& doc) { return doc.has_value() && !doc->is_null(); }

}  // namespace

Result<PackageNoteKind> classify_package_note(const PackageNote& note) {
  if (note.note_type != "interactive") {
    if (note.question_definition.has_value() || note.content_format != "tiptap-json") {
      return package_error("A recall note contains a typed question payload.");
    }
    return RecallPackageNote{};
  }
  if (note.content_format != "question-json" || is_present(note.front_doc) || is_present(note.back_doc) ||
      note.reverse_enabled != 0 || !note.cloze_source.empty()) {
    return package_error("An interactive note has competing content owners.");
  }
  if (!note.question_definition.has_value()) return package_error("An interactive note is missing its definition.");
  auto question = parse_validated_question(*note.question_definition);
  if (!question) return std::unexpected(question.error());
  return std::move(*question);
}

Result<PackageNote> prepare_package_note(PackageNote note) {
  auto kind = classify_package_note(note);
  if (!kind) return std::unexpected(kind.error());
  if (const auto* question = std::get_if<ValidatedQuestion>(&*kind)) {
    auto texts = question_display_texts(*question);
    if (!texts) return std::unexpected(texts.error());
    auto hash = question_duplicate_hash(*question);
    if (!hash) return std::unexpected(hash.error());
    auto encoded = encode_validated_question(question->definition);
    if (!encoded) return std::unexpected(encoded.error());
    note.front_text = std::move(texts->first);
    note.back_text = std::move(texts->second);
    note.duplicate_hash = std::move(*hash);
    note.question_definition = std::move(*encoded);
    return note;
  }
  const json::Value none;
  auto sides = validate_card_sides(note.front_doc ? *note.front_doc : none, note.back_doc ? *note.back_doc : none,
                                   note.front_text, note.back_text);
  if (!sides) return package_error(sides.error().message);
  // The parsed sides already are the canonical form: values keep their member order and are
  // written compactly (the sides' JSON texts), so they stay as they are.
  note.front_text = std::move(sides->question_text);
  note.back_text = std::move(sides->answer_text);
  note.duplicate_hash = recall_duplicate_hash(note.front_text, note.back_text);
  return note;
}

}  // namespace tamrel::cards
