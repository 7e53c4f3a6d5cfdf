// Committing durable editor drafts (inside a final save's transaction, and by the command of its
// own) and discarding them.
#include <gtest/gtest.h>

#include <filesystem>

#include "database/immediate_transaction.h"
#include "editor_drafts/editor_draft_commit.h"
#include "editor_drafts/editor_draft_errors.h"
#include "editor_draft_fixture.h"

namespace tamrel {
namespace {

using testing::hex_id;
namespace errors = editor_draft_errors;

class EditorDraftCommitDiscard : public testing::EditorDraftLibrary {
 protected:
  void SetUp() override {
    EditorDraftLibrary::SetUp();
    exec("CREATE TABLE saved_items (id TEXT NOT NULL)");
  }

  // One final save as a caller runs it: its own BEGIN IMMEDIATE, the item written, the marker,
  // then COMMIT, or ROLLBACK when the marker refuses.
  Result<void> final_save(const std::optional<EditorDraftCommitRef>& reference, EditorDraftKind kind,
                          const std::optional<std::string>& target, std::optional<std::int64_t> base_revision = {},
                          const std::optional<std::string>& asset_draft = {}, int marks = 1) {
    return database::with_connection(database_, [&](sqlite::Connection& connection) -> Result<void> {
      auto transaction = database::begin_immediate(connection);
      if (!transaction) return std::unexpected(transaction.error());
      if (auto written = connection.exec_batch("INSERT INTO saved_items VALUES ('item')"); !written) {
        return fail("test_sql", written.error().display_text());
      }
      for (int mark = 0; mark < marks; ++mark) {
        if (auto marked = mark_editor_draft_committed(connection, reference, kind, target, base_revision, asset_draft,
                                                      kStart + 100);
            !marked) {
          return marked;
        }
      }
      return transaction->commit();
    });
  }

  std::string state_of(const EditorDraftRecord& draft) {
    return value(fmt::format("SELECT state, revision, target_entity_id FROM editor_drafts WHERE id = '{}'", draft.id));
  }
};

TEST_F(EditorDraftCommitDiscard, ReferenceAndCommandRecordsDecodeByTheCommandInputRules) {
  const auto decoded = [](std::string_view text) -> std::string {
    auto value = json::parse(text);
    if (!value) return "not JSON";
    auto reference = json::decode<EditorDraftCommitRef>(*value, json::command_input_rules);
    return reference ? json::encode(*reference) : reference.error().message();
  };
  EXPECT_EQ(decoded(R"({"revision":3,"draftId":"d"})"), R"({"draftId":"d","revision":3})");
  EXPECT_EQ(decoded(R"(["d",3])"), R"({"draftId":"d","revision":3})");
  EXPECT_EQ(decoded(R"(["d",3,4])"), "invalid length 3, expected fewer elements in array");
  EXPECT_EQ(decoded(R"(["d"])"), "invalid length 1, expected struct EditorDraftCommitRef with 2 elements");
  EXPECT_EQ(decoded(R"({"draftId":"d","revision":3,"target":"t"})"),
            "unknown field `target`, expected `draftId` or `revision`");
  EXPECT_EQ(decoded(R"("d")"), "invalid type: string \"d\", expected struct EditorDraftCommitRef");

  auto commit = json::decode<CommitEditorDraftInput>(*json::parse(R"({"draftId":"d","revision":2,"targetEntityId":null})"),
                                                     json::command_input_rules);
  ASSERT_TRUE(commit.has_value());
  EXPECT_EQ(commit->target_entity_id, std::nullopt);
  auto discard = json::decode<DiscardEditorDraftInput>(*json::parse(R"({"draftId":"d"})"), json::command_input_rules);
  EXPECT_EQ(discard.error().message(), "missing field `revision`");
}

TEST_F(EditorDraftCommitDiscard, FinalSaveWithoutAReferenceTouchesNoDraft) {
  const EditorDraftRecord draft = open(EditorDraftKind::card, 1);
  const std::string before = draft_tables();
  ASSERT_TRUE(final_save(std::nullopt, EditorDraftKind::card, hex_id(40)));
  EXPECT_EQ(draft_tables(), before);
  EXPECT_EQ(value("SELECT COUNT(*) FROM saved_items"), "1");
}

TEST_F(EditorDraftCommitDiscard, MarkingTwiceInOneTransactionRaisesTheRevisionOnce) {
  const EditorDraftRecord draft = open(EditorDraftKind::card, 1, hex_id(40));
  ASSERT_TRUE(final_save(EditorDraftCommitRef{draft.id, 1}, EditorDraftKind::card, hex_id(40), std::nullopt,
                         draft.asset_draft_id, /*marks=*/2));
  EXPECT_EQ(state_of(draft), fmt::format("committed|2|{}", hex_id(40)));
  EXPECT_EQ(value("SELECT committed_at, updated_at FROM editor_drafts"),
            fmt::format("{0}|{0}", kStart + 100));
}

TEST_F(EditorDraftCommitDiscard, RepeatedBulkCreationIsRefusedAndRolledBack) {
  const EditorDraftRecord bulk = open(EditorDraftKind::bulk_cards, 1);
  ASSERT_TRUE(final_save(EditorDraftCommitRef{bulk.id, 1}, EditorDraftKind::bulk_cards, std::nullopt));
  EXPECT_EQ(final_save(EditorDraftCommitRef{bulk.id, 1}, EditorDraftKind::bulk_cards, std::nullopt).error(),
            errors::already_committed());
  EXPECT_EQ(value("SELECT COUNT(*) FROM saved_items"), "1");
  EXPECT_EQ(state_of(bulk), "committed|2|∅");
}

TEST_F(EditorDraftCommitDiscard, NewCardDraftTakesTheTargetOfItsFirstCommitOnly) {
  const EditorDraftRecord card = open(EditorDraftKind::card, 1);
  ASSERT_TRUE(final_save(EditorDraftCommitRef{card.id, 1}, EditorDraftKind::card, hex_id(41), std::nullopt,
                         card.asset_draft_id));
  EXPECT_EQ(state_of(card), fmt::format("committed|2|{}", hex_id(41)));
  EXPECT_EQ(final_save(EditorDraftCommitRef{card.id, 1}, EditorDraftKind::card, hex_id(42), std::nullopt,
                       card.asset_draft_id)
                .error(),
            errors::target_mismatch());
  // The same item saved again is accepted without a write.
  ASSERT_TRUE(final_save(EditorDraftCommitRef{card.id, 1}, EditorDraftKind::card, hex_id(41), std::nullopt,
                         card.asset_draft_id));
  EXPECT_EQ(state_of(card), fmt::format("committed|2|{}", hex_id(41)));
  EXPECT_EQ(value("SELECT COUNT(*) FROM saved_items"), "2");
}

TEST_F(EditorDraftCommitDiscard, MarkerRefusalsRollTheFinalSaveBack) {
  const EditorDraftRecord card = open_editor_draft(database_, OpenEditorDraftInput{.operation_id = hex_id(1),
                                                                                  .draft_kind = EditorDraftKind::card,
                                                                                  .target_entity_id = hex_id(40),
                                                                                  .base_revision = 3,
                                                                                  .initial_payload = json::Object{}})
                                     .value();
  const EditorDraftRecord discarded = open(EditorDraftKind::card, 2, hex_id(43));
  ASSERT_TRUE(discard_editor_draft(database_, paths_, DiscardEditorDraftInput{discarded.id, 1}));
  const std::optional<std::string> images = card.asset_draft_id;
  const EditorDraftCommitRef ref{card.id, 1};
  const struct {
    const char* name;
    Result<void> answer;
    CommandError refusal;
  } cases[] = {
      {"template save", final_save(ref, EditorDraftKind::template_, hex_id(40), 3, images), errors::kind_mismatch()},
      {"another note", final_save(ref, EditorDraftKind::card, hex_id(44), 3, images), errors::target_mismatch()},
      {"no target", final_save(ref, EditorDraftKind::card, std::nullopt, 3, images), errors::target_mismatch()},
      {"another base", final_save(ref, EditorDraftKind::card, hex_id(40), 4, images), errors::base_changed()},
      {"no base", final_save(ref, EditorDraftKind::card, hex_id(40), std::nullopt, images), errors::base_changed()},
      {"other images", final_save(ref, EditorDraftKind::card, hex_id(40), 3, hex_id(45)), errors::asset_mismatch()},
      {"no images", final_save(ref, EditorDraftKind::card, hex_id(40), 3, std::nullopt), errors::asset_mismatch()},
      {"stale revision", final_save(EditorDraftCommitRef{card.id, 2}, EditorDraftKind::card, hex_id(40), 3, images),
       errors::changed_before_final_save()},
      {"discarded draft",
       final_save(EditorDraftCommitRef{discarded.id, 2}, EditorDraftKind::card, hex_id(43), std::nullopt,
                  discarded.asset_draft_id),
       errors::changed_before_final_save()},
      {"no such draft", final_save(EditorDraftCommitRef{hex_id(99), 1}, EditorDraftKind::card, hex_id(40)),
       errors::not_found()},
      {"bad draft identifier", final_save(EditorDraftCommitRef{"x", 1}, EditorDraftKind::card, std::string("y")),
       {"invalid_identifier", "The editor draft identifier is invalid."}},
      {"bad target", final_save(ref, EditorDraftKind::card, std::string("y"), 0, std::string("z")),
       {"invalid_identifier", "The editor draft target identifier is invalid."}},
      {"bad image draft", final_save(ref, EditorDraftKind::card, hex_id(40), 0, std::string("z")),
       {"invalid_identifier", "The asset draft identifier is invalid."}},
      {"base revision 0", final_save(EditorDraftCommitRef{card.id, 0}, EditorDraftKind::card, hex_id(40), 0, images),
       errors::invalid_base_revision()},
      {"revision 0", final_save(EditorDraftCommitRef{card.id, 0}, EditorDraftKind::card, hex_id(40), 3, images),
       errors::invalid_revision()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_FALSE(c.answer.has_value());
    EXPECT_EQ(c.answer.error(), c.refusal);
  }
  EXPECT_EQ(value("SELECT COUNT(*) FROM saved_items"), "0");
  EXPECT_EQ(state_of(card), fmt::format("active|1|{}", hex_id(40)));
}

TEST_F(EditorDraftCommitDiscard, CommandCommitsOnlyWhenEveryImageWasPromoted) {
  const EditorDraftRecord card = open(EditorDraftKind::card, 1);
  stage_image(hex_id(501), *card.asset_draft_id);
  const std::string before = draft_tables();
  EXPECT_EQ(commit_editor_draft(database_, CommitEditorDraftInput{card.id, 1, hex_id(40)}).error(),
            errors::assets_not_committed());
  EXPECT_EQ(draft_tables(), before);

  // The final save promoted it: ready, no longer in the draft.
  exec(fmt::format("UPDATE assets SET lifecycle_state = 'ready', draft_id = NULL WHERE id = '{}'", hex_id(501)));
  clock_.advance(7);
  ASSERT_TRUE(commit_editor_draft(database_, CommitEditorDraftInput{card.id, 1, hex_id(40)}));
  EXPECT_EQ(state_of(card), fmt::format("committed|2|{}", hex_id(40)));
  EXPECT_EQ(value("SELECT committed_at, updated_at, canceled_at FROM asset_drafts"),
            fmt::format("{0}|{0}|∅", kStart + 7));

  // Committed: success whatever the revision, but never for another target.
  EXPECT_TRUE(commit_editor_draft(database_, CommitEditorDraftInput{card.id, 1, hex_id(40)}));
  EXPECT_TRUE(commit_editor_draft(database_, CommitEditorDraftInput{card.id, 9, hex_id(40)}));
  EXPECT_EQ(commit_editor_draft(database_, CommitEditorDraftInput{card.id, 2, hex_id(41)}).error(),
            errors::target_mismatch());
  EXPECT_EQ(state_of(card), fmt::format("committed|2|{}", hex_id(40)));
}

TEST_F(EditorDraftCommitDiscard, CommandRefusals) {
  const EditorDraftRecord draft = open(EditorDraftKind::ai_profile, 1);
  const std::pair<CommitEditorDraftInput, CommandError> cases[] = {
      {{"x", 1, {}}, {"invalid_identifier", "The editor draft identifier is invalid."}},
      {{draft.id, 1, "y"}, {"invalid_identifier", "The editor draft target identifier is invalid."}},
      {{draft.id, 0, {}}, errors::invalid_revision()},
      {{draft.id, 2, {}}, errors::changed_before_final_save()},
      {{hex_id(98), 1, {}}, errors::not_found()},
  };
  for (const auto& [input, refusal] : cases) EXPECT_EQ(commit_editor_draft(database_, input).error(), refusal);
  EXPECT_EQ(state_of(draft), "active|1|∅");
}

TEST_F(EditorDraftCommitDiscard, DiscardReleasesOnlyTheDraftsOwnImagesAfterCommit) {
  const EditorDraftRecord card = open(EditorDraftKind::card, 1);
  const std::string own = hex_id(501), shared = hex_id(502);
  const auto own_file = stage_image(own, *card.asset_draft_id);
  const auto shared_file = stage_image(shared, *card.asset_draft_id);
  note_uses_image(shared);
  clock_.advance(3);

  EXPECT_EQ(discard_editor_draft(database_, paths_, DiscardEditorDraftInput{card.id, 2}).error(),
            errors::changed_before_discard());
  bool checked_under_lock = false;
  ASSERT_TRUE(discard_editor_draft(database_, paths_, DiscardEditorDraftInput{card.id, 1},
                                   [&](sqlite::Connection&) {
                                     checked_under_lock = true;
                                     EXPECT_TRUE(std::filesystem::exists(own_file));
                                   }));
  EXPECT_TRUE(checked_under_lock);
  EXPECT_FALSE(std::filesystem::exists(own_file));
  EXPECT_TRUE(std::filesystem::exists(shared_file));
  EXPECT_EQ(rows("SELECT id, lifecycle_state, draft_id IS NULL, lifecycle_reason FROM assets ORDER BY id"),
            fmt::format("{}|deleted|1|durable editor draft discarded\n{}|staged|0|\n", own, shared));
  EXPECT_EQ(value("SELECT canceled_at, updated_at, committed_at FROM asset_drafts"),
            fmt::format("{0}|{0}|∅", kStart + 3));
  EXPECT_EQ(value("SELECT state, revision, discarded_at, updated_at FROM editor_drafts"),
            fmt::format("discarded|2|{0}|{0}", kStart + 3));

  // Ended drafts: success at any revision, nothing written.
  const EditorDraftRecord committed = open(EditorDraftKind::ai_profile, 2);
  ASSERT_TRUE(commit_editor_draft(database_, CommitEditorDraftInput{committed.id, 1, {}}));
  const std::string before = draft_tables();
  EXPECT_TRUE(discard_editor_draft(database_, paths_, DiscardEditorDraftInput{card.id, 1}));
  EXPECT_TRUE(discard_editor_draft(database_, paths_, DiscardEditorDraftInput{committed.id, 77}));
  EXPECT_EQ(draft_tables(), before);
  EXPECT_EQ(discard_editor_draft(database_, paths_, DiscardEditorDraftInput{"x", 1}).error(),
            CommandError("invalid_identifier", "The editor draft identifier is invalid."));
  EXPECT_EQ(discard_editor_draft(database_, paths_, DiscardEditorDraftInput{card.id, 0}).error(),
            errors::invalid_revision());
}

TEST_F(EditorDraftCommitDiscard, DiscardThatFailsAfterReleasingImagesRemovesNoFile) {
  const EditorDraftRecord card = open(EditorDraftKind::card, 1);
  const auto own_file = stage_image(hex_id(501), *card.asset_draft_id);
  exec("CREATE TRIGGER refuse_draft_update BEFORE UPDATE ON editor_drafts BEGIN SELECT RAISE(ABORT, 'refused'); END");
  const std::string before = draft_tables();
  EXPECT_EQ(discard_editor_draft(database_, paths_, DiscardEditorDraftInput{card.id, 1}).error().code,
            "database_error");
  EXPECT_TRUE(std::filesystem::exists(own_file));
  EXPECT_EQ(draft_tables(), before);
}

// A conflicted row carries `conflicted_at`, and the table allows one end stamp per row: the
// discard clears it rather than failing on the table's check.
TEST_F(EditorDraftCommitDiscard, DiscardingAConflictedDraftSucceeds) {
  const EditorDraftRecord draft = open(EditorDraftKind::ai_profile, 1);
  exec(fmt::format("UPDATE editor_drafts SET state = 'conflicted', conflicted_at = 5, revision = 2 WHERE id = '{}'",
                   draft.id));
  clock_.advance(2);
  ASSERT_TRUE(discard_editor_draft(database_, paths_, DiscardEditorDraftInput{draft.id, 2}));
  EXPECT_EQ(value("SELECT state, revision, discarded_at, conflicted_at FROM editor_drafts"),
            fmt::format("discarded|3|{}|∅", kStart + 2));
}

TEST_F(EditorDraftCommitDiscard, ClockFailureChangesNothing) {
  const EditorDraftRecord draft = open(EditorDraftKind::ai_profile, 1);
  const std::string before = draft_tables();
  clock_.fail_with("The system clock is before the Unix epoch: 5s");
  const CommandError clock_error{"invalid_system_clock", "The system clock is before the Unix epoch: 5s"};
  EXPECT_EQ(commit_editor_draft(database_, CommitEditorDraftInput{draft.id, 1, {}}).error(), clock_error);
  EXPECT_EQ(discard_editor_draft(database_, paths_, DiscardEditorDraftInput{draft.id, 1}).error(), clock_error);
  EXPECT_EQ(save(draft, R"({"v":1})").error(), clock_error);
  EXPECT_EQ(open_editor_draft(database_, OpenEditorDraftInput{.operation_id = hex_id(2),
                                                              .draft_kind = EditorDraftKind::card,
                                                              .initial_payload = json::Object{}})
                .error(),
            clock_error);
  EXPECT_EQ(draft_tables(), before);
}

}  // namespace
}  // namespace tamrel
