#include "database/payload_entry.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <functional>
#include <string>
#include <vector>

#include "cards/card_content_checks.h"
#include "cards/content/rich_document.h"
#include "diagnostic_log_capture.h"
#include "practice/attempt_checkpoint.h"
#include "tests/practice/captured_question_fake.h"

namespace tamrel::database {
namespace {

using practice::testing::fake_snapshot_text;

constexpr std::string_view kNotes = R"sql(
  CREATE TABLE notes(id TEXT PRIMARY KEY, note_type TEXT, content_format TEXT, content_schema_version,
                     front_doc TEXT, back_doc TEXT, question_definition TEXT);
  CREATE TABLE question_attempts(instance_id TEXT PRIMARY KEY, note_id TEXT, card_id TEXT, instance_hash TEXT,
                                 revision INTEGER, checkpoint_json TEXT);
)sql";
// Public schema 14: no question column, no attempts.
constexpr std::string_view kNotesBeforeQuestions = R"sql(
  CREATE TABLE notes(id TEXT PRIMARY KEY, note_type TEXT, content_format TEXT, content_schema_version INTEGER,
                     front_doc TEXT, back_doc TEXT);
)sql";

constexpr std::string_view kDocument =
    R"({"type":"doc","attrs":{"schemaVersion":1},"content":[{"type":"paragraph","content":[{"type":"text","text":"Q"}]}]})";

// The real rich-document check, and a question parser that accepts a definition naming a
// single-choice question (the attempts below are captured from such fakes).
Result<cards::QuestionDefinition> fake_definition(std::string_view text) {
  if (!text.starts_with("question"))
    return fail("invalid_question", "The question has an unsupported or malformed structure.");
  return practice::testing::fake_question("single");
}

class CardContentFakes {
 public:
  CardContentFakes()
      : rich_(cards::install_rich_document_check(cards::check_card_rich_document)),
        parser_(cards::install_question_definition_parser(fake_definition)) {}
  ~CardContentFakes() {
    cards::install_rich_document_check(rich_);
    cards::install_question_definition_parser(parser_);
  }

 private:
  cards::RichDocumentCheck rich_;
  cards::QuestionDefinitionParser parser_;
};

struct Note {
  std::string id;
  std::string type = "basic";
  std::string format = "tiptap-json";
  std::string version = "1";  // an SQL literal
  std::optional<std::string> front = std::string(kDocument);
  std::optional<std::string> back = std::string(kDocument);
  std::optional<std::string> definition;
};

Note interactive(std::string id) {
  return {std::move(id), "interactive", "question-json", "1", std::nullopt, std::nullopt, "question text"};
}

const practice::InstanceIdentity kIdentity{std::string(32, 'a'), std::string(32, 'b'), std::string(32, 'c'), 1};

struct Attempt {
  std::string instance_id = kIdentity.instance_id;
  std::string note_id = kIdentity.note_id;
  std::string card_id = kIdentity.card_id;
  std::string instance_hash = sha256_hex(fake_snapshot_text(kIdentity, "single"));
  std::int64_t revision = 1;
  std::string checkpoint = json::encode(
      practice::StoredAttempt{1, fake_snapshot_text(kIdentity, "single"), 1, false, practice::AnsweringState{}});
};

class QuestionEntryCheck : public ::testing::Test {
 protected:
  sqlite::Connection open(std::string_view schema) {
    auto connection = sqlite::open_in_memory_connection();
    EXPECT_TRUE(connection.has_value());
    EXPECT_TRUE(connection->exec_batch(schema).has_value());
    return std::move(*connection);
  }
  static void insert(sqlite::Connection& connection, const Note& note, bool with_definition = true) {
    auto statement =
        connection.prepare(with_definition ? "INSERT INTO notes VALUES (?1, ?2, ?3, " + note.version + ", ?4, ?5, ?6)"
                                           : "INSERT INTO notes VALUES (?1, ?2, ?3, " + note.version + ", ?4, ?5)");
    ASSERT_TRUE(statement.has_value());
    if (with_definition) {
      ASSERT_TRUE(statement->bind_all(note.id, note.type, note.format, note.front, note.back, note.definition));
    } else {
      ASSERT_TRUE(statement->bind_all(note.id, note.type, note.format, note.front, note.back));
    }
    ASSERT_TRUE(statement->execute().has_value());
  }
  static void insert(sqlite::Connection& connection, const Attempt& attempt) {
    auto statement = connection.prepare("INSERT INTO question_attempts VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
    ASSERT_TRUE(statement.has_value());
    ASSERT_TRUE(statement->bind_all(attempt.instance_id, attempt.note_id, attempt.card_id, attempt.instance_hash,
                                    attempt.revision, attempt.checkpoint));
    ASSERT_TRUE(statement->execute().has_value());
  }

  CardContentFakes card_content_;
  practice::testing::FakeQuestionInstanceServices instances_;
};

std::string note_sentence(std::string_view id) {
  return "Note " + std::string(id) + " has unsupported or corrupt stored content. The database was not modified.";
}

TEST_F(QuestionEntryCheck, NotesHaveOneOfTwoAcceptedShapes) {
  const auto note = [](auto change) {
    Note n{"n1"};
    change(n);
    return n;
  };
  struct Case {
    const char* label;
    Note note;
    bool accepted;
  };
  const Case cases[] = {
      {"a basic note", note([](Note&) {}), true},
      {"a cloze note", note([](Note& n) { n.type = "cloze"; }), true},
      {"an interactive note", interactive("n1"), true},
      {"a basic note whose back side is NULL", note([](Note& n) { n.back.reset(); }), false},
      {"a cloze note of version 2", note([](Note& n) {
         n.type = "cloze";
         n.version = "2";
       }),
       false},
      {"a basic note with a definition", note([](Note& n) { n.definition = "question text"; }), false},
      {"a basic side that is not one JSON value", note([](Note& n) { n.front = std::string(kDocument) + " {}"; }),
       false},
      {"a basic side the rich-document check refuses", note([](Note& n) { n.front = "[1]"; }), false},
      {"a basic side that is an empty document",
       note([](Note& n) { n.front = R"({"type":"doc","content":[]})"; }), false},
      {"a basic side linking to a script",
       note([](Note& n) {
         n.back =
             R"J({"type":"doc","content":[{"type":"paragraph","content":[{"type":"text","text":"x","marks":[{"type":"link","attrs":{"href":"javascript:alert(1)"}}]}]}]})J";
       }),
       false},
      {"a basic note of another format", note([](Note& n) { n.format = "markdown"; }), false},
      {"an interactive note with a front side",
       [] {
         Note n = interactive("n1");
         n.front = std::string(kDocument);
         return n;
       }(),
       false},
      {"an interactive note of tiptap format",
       [] {
         Note n = interactive("n1");
         n.format = "tiptap-json";
         return n;
       }(),
       false},
      {"an interactive note whose definition is refused",
       [] {
         Note n = interactive("n1");
         n.definition = "not a question";
         return n;
       }(),
       false},
      {"a definition of 1,000,001 bytes",
       [] {
         Note n = interactive("n1");
         n.definition = "question" + std::string(1'000'001 - 8, ' ');
         return n;
       }(),
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    sqlite::Connection connection = open(kNotes);
    insert(connection, c.note);
    auto outcome = check_question_payloads_at_entry(connection, 30);
    if (c.accepted) {
      EXPECT_TRUE(outcome.has_value()) << outcome.error();
    } else {
      ASSERT_FALSE(outcome.has_value());
      EXPECT_EQ(outcome.error(), note_sentence("n1"));
    }
  }
}

TEST_F(QuestionEntryCheck, AttemptsMustValidateAndMatchTheirRows) {
  const std::string invalid =
      "Attempt " + kIdentity.instance_id + " has unsupported or corrupt stored content. The database was not modified.";
  const std::string mismatch =
      "Attempt " + kIdentity.instance_id + " does not match its stored identity. The database was not modified.";
  const auto attempt = [](auto change) {
    Attempt a;
    change(a);
    return a;
  };
  struct Case {
    const char* label;
    Attempt attempt;
    std::string sentence;  // empty: accepted
  };
  const Case cases[] = {
      {"a fresh attempt", attempt([](Attempt&) {}), ""},
      {"a row naming another card", attempt([](Attempt& a) { a.card_id = std::string(32, 'e'); }), mismatch},
      {"a row one revision ahead of its checkpoint", attempt([](Attempt& a) { a.revision = 2; }), mismatch},
      {"a row with an upper-case instance hash", attempt([](Attempt& a) {
         for (char& c : a.instance_hash) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
       }),
       mismatch},
      {"a checkpoint the validator refuses", attempt([](Attempt& a) { a.checkpoint = "{}"; }), invalid},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    sqlite::Connection connection = open(kNotes);
    insert(connection, c.attempt);
    auto outcome = check_question_payloads_at_entry(connection, 15);
    if (c.sentence.empty()) {
      EXPECT_TRUE(outcome.has_value()) << outcome.error();
    } else {
      ASSERT_FALSE(outcome.has_value());
      EXPECT_EQ(outcome.error(), c.sentence);
    }
  }
}

TEST_F(QuestionEntryCheck, SchemaFourteenReadsNeitherQuestionsNorAttempts) {
  sqlite::Connection connection = open(kNotesBeforeQuestions);
  insert(connection, Note{"n1"}, false);
  // No question_attempts table exists: reading it would fail.
  EXPECT_TRUE(check_question_payloads_at_entry(connection, 14).has_value());

  Note question = interactive("n2");
  question.definition.reset();
  insert(connection, question, false);
  auto refused = check_question_payloads_at_entry(connection, 14);
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error(), note_sentence("n2"));

  // At schema 15 the same file lacks the column and the table the check then needs.
  auto damaged = check_question_payloads_at_entry(connection, 15);
  ASSERT_FALSE(damaged.has_value());
  EXPECT_EQ(damaged.error(), "The stored note contract is damaged.");
}

TEST_F(QuestionEntryCheck, FailuresNameTheFirstRowOrCarryTheDatabaseText) {
  sqlite::Connection empty = open(kNotes);
  EXPECT_TRUE(check_question_payloads_at_entry(empty, 30).has_value());

  sqlite::Connection two_bad = open(kNotes);
  Note first{"first"};
  first.back.reset();
  Note second{"second"};
  second.front.reset();
  insert(two_bad, first);
  insert(two_bad, second);
  EXPECT_EQ(check_question_payloads_at_entry(two_bad, 30).error(), note_sentence("first"));

  sqlite::Connection wrong_type = open(kNotes);
  Note text_version{"n1"};
  text_version.version = "'one'";
  insert(wrong_type, text_version);
  auto unread = check_question_payloads_at_entry(wrong_type, 30);
  ASSERT_FALSE(unread.has_value());
  EXPECT_EQ(unread.error(),
            sqlite::SqliteError::column_type(3, "content_schema_version", "TEXT", "INTEGER").display_text());

  sqlite::Connection no_attempts = open(kNotes);
  ASSERT_TRUE(no_attempts.exec_batch("DROP TABLE question_attempts").has_value());
  EXPECT_EQ(check_question_payloads_at_entry(no_attempts, 15).error(), "The stored attempt contract is damaged.");
}

TEST_F(QuestionEntryCheck, WritesAndLogsNothing) {
  sqlite::Connection connection = open(kNotes);
  insert(connection, Note{"n1"});
  insert(connection, Attempt{});
  const auto changes_before = sqlite3_total_changes64(connection.handle());
  tamrel::testing::DiagnosticLogCapture capture;
  EXPECT_TRUE(check_question_payloads_at_entry(connection, 30).has_value());
  Note bad{"n2"};
  bad.front.reset();
  insert(connection, bad);
  const auto changes_after_insert = sqlite3_total_changes64(connection.handle());
  EXPECT_FALSE(check_question_payloads_at_entry(connection, 30).has_value());
  EXPECT_EQ(changes_after_insert, changes_before + 1);
  EXPECT_EQ(sqlite3_total_changes64(connection.handle()), changes_after_insert);
  EXPECT_TRUE(capture.lines().empty());
}

TEST_F(QuestionEntryCheck, WithoutInstalledChecksStoredContentIsRefused) {
  // The fixture puts the fakes' predecessors back when it goes.
  cards::install_rich_document_check(nullptr);
  cards::install_question_definition_parser(nullptr);
  practice::install_question_instance_services({});
  struct Case {
    const char* label;
    std::function<void(sqlite::Connection&)> fill;
    std::string sentence;  // empty: accepted
  };
  const Case cases[] = {
      {"empty tables", [](sqlite::Connection&) {}, ""},
      {"a basic note", [](sqlite::Connection& c) { insert(c, Note{"n1"}); }, note_sentence("n1")},
      {"an interactive note", [](sqlite::Connection& c) { insert(c, interactive("n1")); }, note_sentence("n1")},
      {"an attempt", [](sqlite::Connection& c) { insert(c, Attempt{}); },
       "Attempt " + kIdentity.instance_id +
           " has unsupported or corrupt stored content. The database was not modified."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    sqlite::Connection connection = open(kNotes);
    c.fill(connection);
    auto outcome = check_question_payloads_at_entry(connection, 30);
    if (c.sentence.empty()) {
      EXPECT_TRUE(outcome.has_value()) << outcome.error();
    } else {
      ASSERT_FALSE(outcome.has_value());
      EXPECT_EQ(outcome.error(), c.sentence);
    }
  }
}

}  // namespace
}  // namespace tamrel::database
