// The library open with the stored payload checks registered as the program's wiring registers
// them: a sound library opens, and a stored note or knowledge unit this build cannot read
// refuses the open and leaves the file byte for byte as it was.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/hash.h"
#include "base/json/json.h"
#include "cards/card_content_checks.h"
#include "cards/questions/question_validation.h"
#include "database/knowledge_entry.h"
#include "database/library_open.h"
#include "database/canonical_evidence_check.h"
#include "database/stored_payload_checks.h"
#include "tests/database/schema_fixtures.h"
#include "tests/knowledge/knowledge_fixture.h"
#include "tests/support/temporary_directory.h"

namespace tamrel::database {
namespace {

using knowledge::SourceRecord;
using knowledge::testing::document_source;
using knowledge::testing::grounded_unit;
using knowledge::testing::hex_id;
using testing::file_digest;
using testing::open_file;
using testing::run_sql;
using tamrel::testing::TemporaryDirectory;

constexpr std::string_view kKnowledgeRefusal =
    "Stored knowledge or coverage has unsupported or corrupt content. The database was not modified.";
constexpr std::string_view kDocument =
    R"({"type":"doc","content":[{"type":"paragraph","content":[{"type":"text","text":"Q"}]}]})";
constexpr std::string_view kEmptyDocument = R"({"type":"doc","content":[]})";
constexpr std::string_view kScriptLinkDocument =
    R"J({"type":"doc","content":[{"type":"paragraph","content":[{"type":"text","text":"Q","marks":[{"type":"link","attrs":{"href":"javascript:alert(1)"}}]}]}]})J";

std::string note_refusal(const std::string& id) {
  return "Note " + id + " has unsupported or corrupt stored content. The database was not modified.";
}

// "opened", or the sentence that refused the library.
std::string open_outcome(const std::filesystem::path& path) {
  auto opened = open_library_database(path, sqlite::ConnectionOrigin::own);
  return opened ? std::string("opened") : opened.error();
}

// Writes rows as another program could: the schema's CHECK constraints are not enforced, so the
// open cannot count on them.
void store(const std::filesystem::path& path, const std::function<void(sqlite::Connection&)>& write) {
  auto connection = open_file(path);
  run_sql(connection, "PRAGMA ignore_check_constraints = ON");
  write(connection);
}

// The real question, knowledge and evidence checks in the process-wide registry that the built-in
// library schema reads, and the real card content checks, as the program's wiring installs them;
// the placeholders and the previous card content checks are put back afterwards.
class PayloadEntryOpen : public ::testing::Test {
 protected:
  PayloadEntryOpen()
      : previous_rich_check_(cards::install_rich_document_check(nullptr)),
        previous_parser_(cards::install_question_definition_parser(nullptr)) {
    cards::install_card_content_checks();
    register_stored_payload_checks(library_open_checks());
    register_canonical_evidence_check(library_open_checks());
  }
  ~PayloadEntryOpen() override {
    library_open_checks().clear(OpenCheckSlot::canonical_evidence);
    library_open_checks().clear(OpenCheckSlot::questions);
    library_open_checks().clear(OpenCheckSlot::knowledge);
    cards::install_rich_document_check(previous_rich_check_);
    cards::install_question_definition_parser(previous_parser_);
  }

 private:
  cards::RichDocumentCheck previous_rich_check_;
  cards::QuestionDefinitionParser previous_parser_;
};

void insert(sqlite::Connection& connection, std::string_view sql, const auto&... values) {
  auto statement = connection.prepare(sql);
  ASSERT_TRUE(statement.has_value()) << statement.error().display_text();
  ASSERT_TRUE(statement->bind_all(values...).has_value());
  auto done = statement->execute();
  ASSERT_TRUE(done.has_value()) << sql << ": " << done.error().display_text();
}

void insert_note(sqlite::Connection& connection, const std::string& id, std::optional<std::string_view> back_doc,
                 std::string_view front_doc = kDocument) {
  insert(connection,
         "INSERT INTO notes (id, deck_id, front_doc, back_doc, front_text, back_text, created_at, updated_at)"
         " VALUES (?1, ?2, ?3, ?4, 'front', 'back', 1, 1)",
         id, hex_id("deck"), front_doc, back_doc);
}

// The document, its knowledge source and one unit whose stored record is `record_json`.
void insert_unit(sqlite::Connection& connection, const SourceRecord& source, const std::string& record_json) {
  insert(connection,
         "INSERT INTO documents (id, title, original_filename, byte_size, sha256, source_relative_path,"
         " lifecycle_state, created_at, updated_at) VALUES (?1, 'Chapter', 'chapter.pdf', 1, ?2, ?3, 'ready', 1, 1)",
         source.owner_id, std::string(64, 'd'), "documents/" + source.owner_id + ".pdf");
  insert(connection,
         "INSERT INTO knowledge_sources (id, kind, owner_id, segment_key, parent_key, owner_revision, content_hash,"
         " record_json, document_id, created_at, updated_at) VALUES (?1, 'document', ?2, ?3, ?3, ?4, ?5, ?6, ?2, 1, 1)",
         source.id, source.owner_id, source.segment_key, source.owner_revision, source.content_hash,
         json::encode(source));
  insert(connection,
         "INSERT INTO knowledge_units (id, source_id, source_hash, content_hash, record_json, extraction_contract,"
         " created_at, updated_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, 1, 1)",
         hex_id("unit"), source.id, source.content_hash, sha256_hex(record_json), record_json, std::string(64, 'e'));
}

std::string stored_unit_json(const SourceRecord& source) {
  const knowledge::KnowledgeUnit unit{hex_id("unit"), source.id, source.content_hash, source.origin,
                                      grounded_unit(source, {})};
  return json::encode(unit);
}

const SourceRecord& chapter_source() {
  static const SourceRecord source = document_source("doc", "p1", "Water boils at 100 degrees at sea level.");
  return source;
}

TEST_F(PayloadEntryOpen, FreshLibraryOpensAndOpensAgain) {
  TemporaryDirectory directory;
  EXPECT_EQ(open_outcome(directory / "library.sqlite3"), "opened");
  EXPECT_EQ(open_outcome(directory / "library.sqlite3"), "opened");
}

// The placeholders refuse any stored row, so an open that admits these proves the registered
// checks read them.
TEST_F(PayloadEntryOpen, SoundStoredPayloadsAreReadAndAdmitted) {
  TemporaryDirectory directory;
  const auto path = directory / "library.sqlite3";
  ASSERT_EQ(open_outcome(path), "opened");
  store(path, [](sqlite::Connection& connection) {
    insert_note(connection, hex_id("note"), kDocument);
    insert_unit(connection, chapter_source(), stored_unit_json(chapter_source()));
  });
  EXPECT_EQ(open_outcome(path), "opened");
}

TEST_F(PayloadEntryOpen, UnreadableStoredPayloadsRefuseTheOpenAndLeaveTheFileUnchanged) {
  struct Case {
    const char* name;
    std::function<void(sqlite::Connection&)> write;
    std::string refusal;
  };
  std::string oversized = stored_unit_json(chapter_source());
  // Sound JSON in every other respect: only the size bound can refuse it.
  oversized.append(kKnowledgePayloadByteBudget + 1 - oversized.size(), ' ');
  const std::vector<Case> cases = {
      {"basic note without back_doc",
       [](sqlite::Connection& connection) { insert_note(connection, hex_id("note"), std::nullopt); },
       note_refusal(hex_id("note"))},
      {"basic note whose question side is an empty document",
       [](sqlite::Connection& connection) { insert_note(connection, hex_id("note"), kDocument, kEmptyDocument); },
       note_refusal(hex_id("note"))},
      {"basic note whose question side links to a script",
       [](sqlite::Connection& connection) { insert_note(connection, hex_id("note"), kDocument, kScriptLinkDocument); },
       note_refusal(hex_id("note"))},
      {"knowledge unit one byte over its budget",
       [&](sqlite::Connection& connection) { insert_unit(connection, chapter_source(), oversized); },
       std::string(kKnowledgeRefusal)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TemporaryDirectory directory;
    const auto path = directory / "library.sqlite3";
    ASSERT_EQ(open_outcome(path), "opened");
    store(path, c.write);
    const std::string before = file_digest(path);
    EXPECT_EQ(open_outcome(path), c.refusal);
    EXPECT_EQ(file_digest(path), before);
  }
}

}  // namespace
}  // namespace tamrel::database
