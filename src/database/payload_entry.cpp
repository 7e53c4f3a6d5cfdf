#include "database/payload_entry.h"

#include <fmt/core.h>

#include "base/json/text_reader.h"
#include "cards/card_content_checks.h"
#include "practice/attempt_checkpoint.h"

namespace tamrel::database {
namespace {

// The seventh column is `question_definition` from public schema 15 on, else NULL.
constexpr std::string_view kNoteStatement =
    "SELECT id, note_type, content_format, content_schema_version,\n"
    "                    front_doc, back_doc, {} FROM notes";
constexpr std::string_view kAttemptStatement =
    "SELECT instance_id, note_id, card_id, instance_hash, revision,\n"
    "                    checkpoint_json FROM question_attempts";
constexpr std::int64_t kFirstSchemaWithQuestions = 15;

struct NoteRow {
  std::string id;
  std::string note_type;
  std::string content_format;
  std::int64_t content_schema_version = 0;
  std::optional<std::string> front_doc;
  std::optional<std::string> back_doc;
  std::optional<std::string> question_definition;
};

struct AttemptRow {
  std::string instance_id;
  std::string note_id;
  std::string card_id;
  std::string instance_hash;
  std::int64_t revision = 0;
  std::string checkpoint_json;
};

// Reads one column into `out`; false leaves the failure's own text in `failure`.
template <class T>
bool read_column(const sqlite::Statement& statement, int column,
                 sqlite::SqliteResult<T> (sqlite::Statement::*read)(int) const, T& out, std::string& failure) {
  auto value = (statement.*read)(column);
  if (!value) {
    failure = value.error().display_text();
    return false;
  }
  out = std::move(*value);
  return true;
}

std::expected<NoteRow, std::string> read_note_row(const sqlite::Statement& statement) {
  NoteRow row;
  std::string failure;
  using S = sqlite::Statement;
  if (read_column(statement, 0, &S::read_text, row.id, failure) &&
      read_column(statement, 1, &S::read_text, row.note_type, failure) &&
      read_column(statement, 2, &S::read_text, row.content_format, failure) &&
      read_column(statement, 3, &S::read_int64, row.content_schema_version, failure) &&
      read_column(statement, 4, &S::read_optional_text, row.front_doc, failure) &&
      read_column(statement, 5, &S::read_optional_text, row.back_doc, failure) &&
      read_column(statement, 6, &S::read_optional_text, row.question_definition, failure)) {
    return row;
  }
  return std::unexpected(std::move(failure));
}

std::expected<AttemptRow, std::string> read_attempt_row(const sqlite::Statement& statement) {
  AttemptRow row;
  std::string failure;
  using S = sqlite::Statement;
  if (read_column(statement, 0, &S::read_text, row.instance_id, failure) &&
      read_column(statement, 1, &S::read_text, row.note_id, failure) &&
      read_column(statement, 2, &S::read_text, row.card_id, failure) &&
      read_column(statement, 3, &S::read_text, row.instance_hash, failure) &&
      read_column(statement, 4, &S::read_int64, row.revision, failure) &&
      read_column(statement, 5, &S::read_text, row.checkpoint_json, failure)) {
    return row;
  }
  return std::unexpected(std::move(failure));
}

// The two accepted shapes: a basic or cloze note with two valid card sides and no definition, or
// an interactive note with a valid definition and no sides.
bool accepted_note(const NoteRow& note) {
  if (note.content_schema_version != 1) return false;
  if (note.content_format == "tiptap-json") {
    return (note.note_type == "basic" || note.note_type == "cloze") && !note.question_definition &&
           is_valid_stored_card_side(note.front_doc) && is_valid_stored_card_side(note.back_doc);
  }
  return note.note_type == "interactive" && note.content_format == "question-json" && !note.front_doc &&
         !note.back_doc && note.question_definition &&
         cards::parse_question_definition(*note.question_definition).has_value();
}

// The checkpoint's identity compared with the row's, in the order instance, note, card, hash,
// revision; texts byte for byte.
bool matches_row(const practice::QuestionAttempt& attempt, const AttemptRow& row) {
  const practice::InstanceIdentity& identity = attempt.question.instance.identity;
  return identity.instance_id == row.instance_id && identity.note_id == row.note_id &&
         identity.card_id == row.card_id && attempt.question.instance_hash == row.instance_hash &&
         attempt.revision == row.revision;
}

EntryCheckOutcome scan_notes(sqlite::Connection& connection, bool has_definitions) {
  auto statement =
      connection.prepare(fmt::format(fmt::runtime(kNoteStatement), has_definitions ? "question_definition" : "NULL"));
  if (!statement) return std::unexpected("The stored note contract is damaged.");
  if (!statement->bind_all()) return std::unexpected("The stored notes could not be inspected.");
  while (true) {
    auto has_row = statement->step();
    if (!has_row) return std::unexpected(has_row.error().display_text());
    if (!*has_row) return {};
    auto note = read_note_row(*statement);
    if (!note) return std::unexpected(std::move(note.error()));
    if (!accepted_note(*note)) {
      return std::unexpected(
          fmt::format("Note {} has unsupported or corrupt stored content. The database was not modified.", note->id));
    }
  }
}

}  // namespace

bool is_valid_stored_card_side(std::optional<std::string_view> side) {
  if (!side) return false;
  auto document = json::parse(*side);
  return document && cards::validate_card_rich_document(*document).has_value();
}

EntryCheckOutcome check_question_payloads_at_entry(sqlite::Connection& connection, std::int64_t schema_version) {
  const bool has_questions = schema_version >= kFirstSchemaWithQuestions;
  if (auto notes = scan_notes(connection, has_questions); !notes) return notes;
  if (has_questions) return check_question_attempts_at_entry(connection);
  return {};
}

EntryCheckOutcome check_question_attempts_at_entry(sqlite::Connection& connection) {
  auto statement = connection.prepare(kAttemptStatement);
  if (!statement) return std::unexpected("The stored attempt contract is damaged.");
  if (!statement->bind_all()) return std::unexpected("The stored attempts could not be inspected.");
  while (true) {
    auto has_row = statement->step();
    if (!has_row) return std::unexpected(has_row.error().display_text());
    if (!*has_row) return {};
    auto row = read_attempt_row(*statement);
    if (!row) return std::unexpected(std::move(row.error()));
    auto attempt = practice::validate_question_attempt_checkpoint(row->checkpoint_json);
    if (!attempt) {
      return std::unexpected(fmt::format(
          "Attempt {} has unsupported or corrupt stored content. The database was not modified.", row->instance_id));
    }
    if (!matches_row(*attempt, *row)) {
      return std::unexpected(fmt::format(
          "Attempt {} does not match its stored identity. The database was not modified.", row->instance_id));
    }
  }
}

}  // namespace tamrel::database
