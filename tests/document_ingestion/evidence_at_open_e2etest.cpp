// End to end: a library made by tamrel-headless that holds persisted canonical evidence opens,
// and the same library with one damaged evidence location is refused at start-up.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "document_ingestion/persistence/canonical_persistence.h"
#include "tests/document_ingestion/persistence/persistence_fixture.h"
#include "tests/support/temporary_directory.h"

namespace tamrel::document_ingestion {
namespace {

using namespace testing;

struct HeadlessRun {
  int exit_code = -1;
  std::string standard_error;
};

HeadlessRun start_headless(const std::filesystem::path& data_dir, const std::filesystem::path& scratch) {
  const auto errors = scratch / "stderr.txt";
  const std::string command = std::string("'") + TAMREL_HEADLESS_PATH + "' --data-dir '" + data_dir.string() +
                              "' </dev/null >/dev/null 2>'" + errors.string() + "'";
  const int status = std::system(command.c_str());
  std::ifstream in(errors);
  std::stringstream text;
  text << in.rdbuf();
  return HeadlessRun{WIFEXITED(status) ? WEXITSTATUS(status) : -1, text.str()};
}

database::Database open_library(const std::filesystem::path& data_dir) {
  auto connection = sqlite::open_connection(data_dir / "library.sqlite3", sqlite::open_flags::library,
                                            sqlite::ConnectionOrigin::own);
  if (!connection) throw std::runtime_error(connection.error().display_text());
  database::Database database(std::move(*connection));
  tamrel::testing::exec_sql(database, "PRAGMA foreign_keys = ON");
  return database;
}

TEST(EvidenceAtOpen, PersistedEvidenceOpensAndDamagedEvidenceIsRefused) {
  tamrel::testing::TemporaryDirectory scratch;
  const auto data_dir = scratch / "io.vantor.kelbrand.tamrel.dev";
  ASSERT_EQ(start_headless(data_dir, scratch.path()).exit_code, 0);
  {
    auto database = open_library(data_dir);
    tamrel::testing::insert_processing_document(database, kDocumentId, kSourceSha256, kSourceBytes);
    ASSERT_TRUE(persist_canonical_document(database, kDocumentId, fixture_record(), fixture_pages(),
                                           DocumentFormat::Pdf, kNow, true));
    ASSERT_EQ(tamrel::testing::query_text(database, "SELECT count(*) FROM document_evidence_occurrences"), "6");
  }
  const HeadlessRun sound = start_headless(data_dir, scratch.path());
  EXPECT_EQ(sound.exit_code, 0) << sound.standard_error;

  tamrel::testing::exec_sql(open_library(data_dir), "UPDATE document_evidence_occurrences SET location_json = '{}'");
  const HeadlessRun damaged = start_headless(data_dir, scratch.path());
  EXPECT_EQ(damaged.exit_code, 78);
  EXPECT_NE(damaged.standard_error.find("tamrel startup blocked: TAMREL_STARTUP_STAGE:database_open:Stored canonical "
                                        "evidence is unsupported, corrupt, or inconsistent.\n"),
            std::string::npos)
      << damaged.standard_error;
}

}  // namespace
}  // namespace tamrel::document_ingestion
