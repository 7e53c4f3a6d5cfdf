#include "database/open_checks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/temporary_directory.h"
#include "tests/database/schema_fixtures.h"

namespace tamrel::database {
namespace {

using testing::open_file;
using testing::RecordingChecks;
using testing::run_sql;
using tamrel::testing::TemporaryDirectory;

TEST(OpenChecks, EntryContentRunsEverySlotInOrderAtSchema30UntilTheFirstRefusal) {
  TemporaryDirectory scratch;
  auto connection = open_file(scratch / "library.sqlite3");
  RecordingChecks checks;
  EXPECT_TRUE(check_library_entry_content(connection, checks.registry()).has_value());
  EXPECT_EQ(checks.calls(), (std::vector<std::string>{"questions@30", "knowledge@30", "evidence@30", "ownership@30",
                                                      "cache@30", "processing@30"}));
  checks.reset();
  checks.refuse_in(OpenCheckSlot::image_set_ownership);
  EXPECT_EQ(check_library_entry_content(connection, checks.registry()),
            std::unexpected(std::string("refused by ownership")));
  EXPECT_EQ(checks.calls(), (std::vector<std::string>{"questions@30", "knowledge@30", "evidence@30", "ownership@30"}));
}

TEST(OpenChecks, FilledSlotReplacesItsPlaceholderAndCommandErrorsKeepTheirMessage) {
  TemporaryDirectory scratch;
  auto connection = open_file(scratch / "library.sqlite3");
  OpenCheckRegistry registry;
  registry.fill(OpenCheckSlot::image_extraction_cache, keep_message([](sqlite::Connection&) -> Result<void> {
                  return fail("invalid_image_extraction", "A retained extraction key was altered.");
                }));
  EXPECT_EQ(registry.run(OpenCheckSlot::image_extraction_cache, connection, 30),
            std::unexpected(std::string("A retained extraction key was altered.")));
  registry.clear(OpenCheckSlot::image_extraction_cache);
  EXPECT_TRUE(registry.run(OpenCheckSlot::image_extraction_cache, connection, 30).has_value());
}

TEST(OpenChecks, PlaceholdersPassOnMissingOrEmptyTablesAndRefuseOnceTheyHoldARow) {
  struct Case {
    OpenCheckSlot slot;
    std::string create;
    std::string insert;
    std::string refusal;
    std::int64_t version = 30;
  };
  const std::string note_id(32, 'n');
  const std::vector<Case> cases{
      {OpenCheckSlot::questions, "CREATE TABLE notes (id TEXT)", "INSERT INTO notes VALUES ('" + note_id + "')",
       "Note " + note_id + " has unsupported or corrupt stored content. The database was not modified."},
      {OpenCheckSlot::questions, "CREATE TABLE question_attempts (instance_id TEXT)",
       "INSERT INTO question_attempts VALUES ('i1')",
       "Attempt i1 has unsupported or corrupt stored content. The database was not modified."},
      {OpenCheckSlot::knowledge, "CREATE TABLE knowledge_analysis_windows (report_json TEXT)",
       "INSERT INTO knowledge_analysis_windows VALUES ('{}')",
       "Stored knowledge or coverage has unsupported or corrupt content. The database was not modified."},
      {OpenCheckSlot::canonical_evidence, "CREATE TABLE document_evidence_links (id TEXT)",
       "INSERT INTO document_evidence_links VALUES ('l')",
       "Stored canonical evidence is unsupported, corrupt, or inconsistent."},
      {OpenCheckSlot::image_set_ownership, "CREATE TABLE documents (id TEXT, source_format TEXT)",
       "INSERT INTO documents VALUES ('d', 'image_bundle')", "Image-set source ownership is inconsistent."},
      {OpenCheckSlot::image_set_ownership, "CREATE TABLE document_image_members (id TEXT)",
       "INSERT INTO document_image_members VALUES ('m')", "Image-set source ownership is inconsistent."},
      {OpenCheckSlot::image_extraction_cache, "CREATE TABLE document_image_extraction_owners (member_id TEXT)",
       "INSERT INTO document_image_extraction_owners VALUES ('m')", "Retained image extraction has no source owner."},
      {OpenCheckSlot::image_processing_integrity, "CREATE TABLE document_image_projection_writes (document_id TEXT)",
       "INSERT INTO document_image_projection_writes VALUES ('d')",
       "An incomplete native image transaction cannot be admitted."},
  };
  const OpenCheckRegistry registry;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.refusal);
    TemporaryDirectory scratch;
    auto connection = open_file(scratch / "library.sqlite3");
    EXPECT_TRUE(registry.run(c.slot, connection, c.version).has_value()) << "missing table";
    run_sql(connection, c.create);
    EXPECT_TRUE(registry.run(c.slot, connection, c.version).has_value()) << "empty table";
    run_sql(connection, c.insert);
    EXPECT_EQ(registry.run(c.slot, connection, c.version), std::unexpected(c.refusal));
  }
}

TEST(OpenChecks, QuestionPlaceholderLeavesAttemptsAloneBeforeTheirSchema) {
  TemporaryDirectory scratch;
  auto connection = open_file(scratch / "library.sqlite3");
  run_sql(connection, "CREATE TABLE question_attempts (instance_id TEXT); INSERT INTO question_attempts VALUES ('i1')");
  const OpenCheckRegistry registry;
  EXPECT_TRUE(registry.run(OpenCheckSlot::questions, connection, 14).has_value());
  EXPECT_FALSE(registry.run(OpenCheckSlot::questions, connection, 15).has_value());
}

}  // namespace
}  // namespace tamrel::database
