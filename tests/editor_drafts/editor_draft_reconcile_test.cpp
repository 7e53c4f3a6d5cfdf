// The start-up reconciliation of active editor drafts, and its place in the recovery sweep.
#include <gtest/gtest.h>

#include "diagnostic_log_capture.h"
#include "editor_drafts/editor_draft_reconciliation.h"
#include "editor_draft_fixture.h"
#include "startup/external_file_recovery.h"

namespace tamrel {
namespace {

using testing::hex_id;

class EditorDraftReconcile : public testing::EditorDraftLibrary {
 protected:
  std::string state_of(const EditorDraftRecord& draft) {
    return value(fmt::format("SELECT state, revision, conflicted_at, updated_at, payload_json FROM editor_drafts "
                             "WHERE id = '{}'",
                             draft.id));
  }
  std::string untouched(const EditorDraftRecord& draft, std::string_view payload = "{}") {
    return fmt::format("active|{}|∅|{}|{}", draft.revision, draft.updated_at, payload);
  }
  std::string set_aside(std::string_view payload, std::int64_t revision = 2) {
    return fmt::format("conflicted|{0}|{1}|{1}|{2}", revision, kReconciledAt, payload);
  }
  void store_payload(const EditorDraftRecord& draft, std::string_view payload_json, std::int64_t version = 1) {
    exec(fmt::format("UPDATE editor_drafts SET payload_json = '{}', payload_schema_version = {} WHERE id = '{}'",
                     payload_json, version, draft.id));
  }

  static constexpr std::int64_t kReconciledAt = kStart + 1000;
};

TEST_F(EditorDraftReconcile, EmptyOrInactiveStoreWritesNothing) {
  ASSERT_TRUE(reconcile_active_editor_drafts(database_));
  const EditorDraftRecord draft = open(EditorDraftKind::ai_profile, 2);
  exec(fmt::format("UPDATE editor_drafts SET state = 'discarded', discarded_at = 1, payload_json = 'not json' "
                   "WHERE id = '{}'",
                   draft.id));
  const std::string before = draft_tables();
  ASSERT_TRUE(reconcile_active_editor_drafts(database_));
  EXPECT_EQ(draft_tables(), before);
}

TEST_F(EditorDraftReconcile, DraftsThatBreakTheRulesOrLostTheirImageDraftAreSetAside) {
  testing::DiagnosticLogCapture log;
  std::string rows_501 = R"({"rows":[0)";
  for (int i = 1; i < 501; ++i) rows_501 += ",0";
  rows_501 += "]}";

  const EditorDraftRecord fine = open(EditorDraftKind::bulk_cards, 1, std::nullopt, std::nullopt, R"({"rows":[]})");
  const EditorDraftRecord secret = open(EditorDraftKind::ai_profile, 2);
  store_payload(secret, R"({"apiKey":"x"})");
  const EditorDraftRecord version_2 = open(EditorDraftKind::ai_profile, 3);
  store_payload(version_2, "{}", 2);
  const EditorDraftRecord too_many_rows = open(EditorDraftKind::bulk_cards, 4);
  store_payload(too_many_rows, rows_501);
  const EditorDraftRecord canceled_images = open(EditorDraftKind::card, 5);
  exec(fmt::format("UPDATE asset_drafts SET canceled_at = {} WHERE id = '{}'", kStart, *canceled_images.asset_draft_id));
  const EditorDraftRecord removed_images = open(EditorDraftKind::template_, 6);
  exec(fmt::format("DELETE FROM asset_drafts WHERE id = '{}'", *removed_images.asset_draft_id));
  const EditorDraftRecord committed_images = open(EditorDraftKind::card, 7);
  exec(fmt::format("UPDATE asset_drafts SET committed_at = {} WHERE id = '{}'", kStart,
                   *committed_images.asset_draft_id));
  const EditorDraftRecord unreadable = open(EditorDraftKind::ai_profile, 8);
  store_payload(unreadable, "not json");
  const EditorDraftRecord already = open(EditorDraftKind::ai_profile, 9);
  exec(fmt::format("UPDATE editor_drafts SET state = 'conflicted', conflicted_at = 3 WHERE id = '{}'", already.id));
  const std::string already_row = state_of(already);

  clock_.set(kReconciledAt);
  ASSERT_TRUE(reconcile_active_editor_drafts(database_));

  EXPECT_EQ(state_of(fine), untouched(fine, R"({"rows":[]})"));
  EXPECT_EQ(state_of(committed_images), untouched(committed_images));
  EXPECT_EQ(state_of(secret), set_aside(R"({"apiKey":"x"})"));
  EXPECT_EQ(state_of(version_2), set_aside("{}"));
  EXPECT_EQ(state_of(too_many_rows), set_aside(rows_501));
  EXPECT_EQ(state_of(canceled_images), set_aside("{}"));
  EXPECT_EQ(state_of(removed_images), set_aside("{}"));
  EXPECT_EQ(state_of(unreadable), set_aside("not json"));
  EXPECT_EQ(state_of(already), already_row);
  const auto logged = log.events("editor_draft_unreadable");
  ASSERT_EQ(logged.size(), 1u);
  EXPECT_EQ(logged[0].find("fields")->find("draftId")->as_string(), unreadable.id);

  // A second start finds nothing more to do.
  const std::string after = draft_tables();
  clock_.advance(1);
  ASSERT_TRUE(reconcile_active_editor_drafts(database_));
  EXPECT_EQ(draft_tables(), after);
}

TEST_F(EditorDraftReconcile, ClockFailureEndsTheRunBeforeAnyWrite) {
  const EditorDraftRecord secret = open(EditorDraftKind::ai_profile, 1);
  store_payload(secret, R"({"secret":1})");
  const std::string before = draft_tables();
  clock_.fail_with("clock unavailable");
  EXPECT_EQ(reconcile_active_editor_drafts(database_).error(),
            CommandError("invalid_system_clock", "clock unavailable"));
  EXPECT_EQ(draft_tables(), before);
}

TEST_F(EditorDraftReconcile, RunsAtTheEditorDraftRankOfTheRecoverySweep) {
  const EditorDraftRecord secret = open(EditorDraftKind::ai_profile, 1);
  store_payload(secret, R"({"password":1})");
  std::vector<std::string> order;
  ExternalFileRecovery recovery;
  recovery.register_step(RecoveryStep::TransferSweep, [&](const database::Database&, const AppPaths&) -> Result<void> {
    order.push_back("transfers");
    return {};
  });
  recovery.register_step(RecoveryStep::DeletionFinalisation,
                         [&](const database::Database&, const AppPaths&) -> Result<void> {
                           order.push_back(value("SELECT state FROM editor_drafts"));
                           return {};
                         });
  register_editor_draft_recovery_step(recovery);
  ASSERT_TRUE(recovery.run(database_, paths_));
  EXPECT_EQ(order, (std::vector<std::string>{"transfers", "conflicted"}));
}

}  // namespace
}  // namespace tamrel
