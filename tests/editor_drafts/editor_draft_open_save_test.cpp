// Opening, autosaving and listing durable editor drafts on a release library.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "asset_lifecycle/asset_errors.h"
#include "base/json/json.h"
#include "editor_drafts/editor_draft_commit.h"
#include "editor_drafts/editor_draft_errors.h"
#include "editor_drafts/editor_draft_operations.h"
#include "editor_drafts/editor_draft_payload.h"
#include "editor_draft_fixture.h"
#include "diagnostic_log_capture.h"

namespace tamrel {
namespace {

using testing::hex_id;
using testing::json_of;
namespace errors = editor_draft_errors;

class EditorDraftOpenSave : public testing::EditorDraftLibrary {};

TEST_F(EditorDraftOpenSave, OpenCreatesTheDraftAndTheImageDraftOfCardAndTemplateDrafts) {
  const EditorDraftRecord card = open(EditorDraftKind::card, 1, hex_id(50), std::nullopt, R"({"b":1,"a":2})");
  EXPECT_EQ(json::encode(card),
            fmt::format(R"({{"id":"{}","draftKind":"card","targetEntityId":"{}","contextEntityId":null,)"
                        R"("baseRevision":null,"payloadSchemaVersion":1,"payload":{{"b":1,"a":2}},"revision":1,)"
                        R"("state":"active","assetDraftId":"{}","createdAt":{},"updatedAt":{},"lastOpenedAt":{}}})",
                        card.id, hex_id(50), card.asset_draft_id.value_or("?"), kStart, kStart, kStart));
  EXPECT_EQ(value(fmt::format("SELECT purpose, owner_id, expires_at, retention_mode, editor_draft_id, created_at "
                              "FROM asset_drafts WHERE id = '{}'",
                              card.asset_draft_id.value_or(""))),
            fmt::format("card|{}|9223372036854775807|persistent_editor|{}|{}", hex_id(50), card.id, kStart));
  EXPECT_EQ(value(fmt::format("SELECT open_operation_id, payload_json, payload_sha256 = '{}' FROM editor_drafts",
                              editor_draft_payload_sha256(R"({"b":1,"a":2})"))),
            fmt::format("{}|{{\"b\":1,\"a\":2}}|1", hex_id(1)));

  const EditorDraftRecord templ = open(EditorDraftKind::template_, 2);
  EXPECT_EQ(value(fmt::format("SELECT purpose, owner_id FROM asset_drafts WHERE id = '{}'", *templ.asset_draft_id)),
            "template|∅");
  for (EditorDraftKind kind : {EditorDraftKind::bulk_cards, EditorDraftKind::ai_profile}) {
    EXPECT_EQ(open(kind, 3 + static_cast<int>(kind)).asset_draft_id, std::nullopt);
  }
  EXPECT_EQ(value("SELECT COUNT(*) FROM asset_drafts"), "2");
}

TEST_F(EditorDraftOpenSave, RetriedOpenAnswersItsDraftInAnyStateAndRefusesAnotherEditor) {
  const EditorDraftRecord first = open(EditorDraftKind::card, 1, std::nullopt, hex_id(60), R"({"v":1})");
  clock_.advance(5);
  const EditorDraftRecord again = open(EditorDraftKind::card, 1, std::nullopt, hex_id(60), R"({"v":2})");
  EXPECT_EQ(again.id, first.id);
  EXPECT_EQ(again.payload, json_of(R"({"v":1})"));
  EXPECT_EQ(again.revision, 1);
  EXPECT_EQ(again.updated_at, kStart);
  EXPECT_EQ(again.last_opened_at, kStart + 5);

  const auto reopen = [&](OpenEditorDraftInput input) { return open_editor_draft(database_, input); };
  const OpenEditorDraftInput same{.operation_id = hex_id(1),
                                  .draft_kind = EditorDraftKind::card,
                                  .context_entity_id = hex_id(60),
                                  .initial_payload = json_of("{}")};
  const struct {
    const char* name;
    OpenEditorDraftInput input;
  } others[] = {
      {"another kind", [&] { auto i = same; i.draft_kind = EditorDraftKind::template_; return i; }()},
      {"a target", [&] { auto i = same; i.target_entity_id = hex_id(61); return i; }()},
      {"another context", [&] { auto i = same; i.context_entity_id = hex_id(62); return i; }()},
      {"no context", [&] { auto i = same; i.context_entity_id.reset(); return i; }()},
      {"the context in upper case", [&] { auto i = same; i.context_entity_id = fmt::format("{:032X}", 0xab); return i; }()},
      {"a base revision", [&] { auto i = same; i.base_revision = 3; return i; }()},
  };
  for (const auto& other : others) {
    SCOPED_TRACE(other.name);
    EXPECT_EQ(reopen(other.input).error(), errors::open_retry_reused());
  }

  // Committed or discarded, the draft still answers its own retry.
  ASSERT_TRUE(commit_editor_draft(database_, CommitEditorDraftInput{.draft_id = first.id, .revision = 1}));
  clock_.advance(5);
  const auto committed = reopen(same);
  ASSERT_TRUE(committed.has_value());
  EXPECT_EQ(committed->state, "committed");
  EXPECT_EQ(committed->revision, 2);
  EXPECT_EQ(committed->last_opened_at, kStart + 10);
}

TEST_F(EditorDraftOpenSave, OpenReusesTheActiveDraftOfTheTargetOrContext) {
  const EditorDraftRecord card = open(EditorDraftKind::card, 1, hex_id(50), std::nullopt, R"({"v":1})");
  // A new retry identifier for the same target answers the existing draft; its payload and
  // base revision are neither compared nor used.
  auto reused = open_editor_draft(database_, OpenEditorDraftInput{.operation_id = hex_id(2),
                                                                  .draft_kind = EditorDraftKind::card,
                                                                  .target_entity_id = hex_id(50),
                                                                  .base_revision = 7,
                                                                  .initial_payload = json_of(R"({"v":2})")});
  ASSERT_TRUE(reused.has_value());
  EXPECT_EQ(reused->id, card.id);
  EXPECT_EQ(reused->payload, json_of(R"({"v":1})"));
  EXPECT_EQ(value(fmt::format("SELECT open_operation_id FROM editor_drafts WHERE id = '{}'", card.id)), hex_id(1));
  // A template draft of the same target is another draft.
  EXPECT_NE(open(EditorDraftKind::template_, 3, hex_id(50)).id, card.id);

  // By context only among drafts without a target; with neither, always a new draft.
  const EditorDraftRecord by_context = open(EditorDraftKind::bulk_cards, 4, std::nullopt, hex_id(70));
  EXPECT_EQ(open(EditorDraftKind::bulk_cards, 5, std::nullopt, hex_id(70)).id, by_context.id);
  EXPECT_NE(open(EditorDraftKind::card, 6, std::nullopt, hex_id(50)).id, card.id);
  const EditorDraftRecord loose = open(EditorDraftKind::ai_profile, 7);
  EXPECT_NE(open(EditorDraftKind::ai_profile, 8).id, loose.id);
  // A context alone never finds a draft that has a target; a target never finds a draft without.
  const EditorDraftRecord targeted = open(EditorDraftKind::template_, 9, hex_id(80), hex_id(81));
  EXPECT_NE(open(EditorDraftKind::template_, 10, std::nullopt, hex_id(81)).id, targeted.id);
  const EditorDraftRecord untargeted = open(EditorDraftKind::ai_profile, 11, std::nullopt, hex_id(82));
  EXPECT_NE(open(EditorDraftKind::ai_profile, 12, hex_id(83), hex_id(82)).id, untargeted.id);
  EXPECT_EQ(value("SELECT COUNT(*) FROM editor_drafts"), "10");
}

TEST_F(EditorDraftOpenSave, InvalidOpenInputWritesNothing) {
  const OpenEditorDraftInput valid{.operation_id = hex_id(1),
                                   .draft_kind = EditorDraftKind::card,
                                   .initial_payload = json_of("{}")};
  const struct {
    const char* name;
    OpenEditorDraftInput input;
    CommandError refusal;
  } cases[] = {
      {"operation", [&] { auto i = valid; i.operation_id = "x"; return i; }(),
       {"invalid_identifier", "The editor draft operation identifier is invalid."}},
      {"target", [&] { auto i = valid; i.target_entity_id = hex_id(1) + "0"; return i; }(),
       {"invalid_identifier", "The editor draft target identifier is invalid."}},
      {"context", [&] { auto i = valid; i.context_entity_id = std::string(32, 'g'); return i; }(),
       {"invalid_identifier", "The editor draft context identifier is invalid."}},
      {"base revision", [&] { auto i = valid; i.base_revision = 0; return i; }(), errors::invalid_base_revision()},
      {"payload", [&] { auto i = valid; i.initial_payload = json_of("[]"); return i; }(), errors::payload_not_object()},
      {"operation before payload", [&] { auto i = valid; i.operation_id = ""; i.payload_schema_version = 2; return i; }(),
       {"invalid_identifier", "The editor draft operation identifier is invalid."}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(open_editor_draft(database_, c.input).error(), c.refusal);
  }
  EXPECT_EQ(draft_tables(), "");
}

TEST_F(EditorDraftOpenSave, AutosaveRaisesTheRevisionOnlyWhenTheCanonicalBytesOrVersionChange) {
  EditorDraftRecord draft = open(EditorDraftKind::bulk_cards, 1, std::nullopt, std::nullopt, R"({"rows":[]})");
  clock_.advance(10);
  auto same = save(draft, R"({ "rows" : [] })");
  ASSERT_TRUE(same.has_value());
  EXPECT_EQ(same->revision, 1);
  EXPECT_EQ(same->updated_at, kStart + 10);
  EXPECT_EQ(same->last_opened_at, kStart + 10);

  auto titled = save(*same, R"({"rows":[],"title":"T"})");
  ASSERT_TRUE(titled.has_value());
  EXPECT_EQ(titled->revision, 2);
  auto reordered = save(*titled, R"({"title":"T","rows":[]})");
  ASSERT_TRUE(reordered.has_value());
  EXPECT_EQ(reordered->revision, 3);
  EXPECT_EQ(value("SELECT payload_json FROM editor_drafts"), R"({"title":"T","rows":[]})");

  // The stale revision is refused after the state check and before the payload rules.
  EXPECT_EQ(save(*titled, "[]").error(), errors::changed_before_autosave());
  EXPECT_EQ(save(*reordered, "{}", {}, 2).error(), errors::unsupported_version());
}

TEST_F(EditorDraftOpenSave, RefusedAutosavesLeaveEveryTableAsItWas) {
  const EditorDraftRecord bulk = open(EditorDraftKind::bulk_cards, 1, std::nullopt, std::nullopt, R"({"rows":[]})");
  const EditorDraftRecord card = open(EditorDraftKind::card, 2);
  const std::string image = hex_id(500);
  stage_image(image, *card.asset_draft_id);
  auto saved = save(card, R"({"img":1})", {image});
  ASSERT_TRUE(saved.has_value());
  const EditorDraftRecord card_now = *saved;
  const std::string before = draft_tables();

  std::string rows_501 = "{\"rows\":[0";
  for (int i = 1; i < 501; ++i) rows_501 += ",0";
  rows_501 += "]}";
  EditorDraftRecord stale = bulk;
  stale.revision = 2;
  const struct {
    const char* name;
    Result<EditorDraftRecord> answer;
    CommandError refusal;
  } cases[] = {
      {"stale revision", save(stale, R"({"rows":[]})"), errors::changed_before_autosave()},
      {"secret", save(bulk, R"({"a":{"Access_Token":1}})"), errors::contains_secret()},
      {"501 rows", save(bulk, rows_501), errors::too_many_rows()},
      {"images in a bulk draft", save(bulk, R"({"rows":[]})", {hex_id(2)}), errors::assets_not_supported()},
      {"unknown image", save(card_now, "{}", {std::string(32, 'f')}), asset_errors::asset_not_found()},
      {"bad image identifier", save(card_now, "{}", {image, "ff"}),
       {"invalid_identifier", "The draft asset identifier is invalid."}},
      {"bad draft identifier", [&] { auto d = bulk; d.id = "x"; return save(d, "{}"); }(),
       {"invalid_identifier", "The editor draft identifier is invalid."}},
      {"revision 0", [&] { auto d = bulk; d.revision = 0; return save(d, "{}"); }(), errors::invalid_revision()},
      {"no such draft", [&] { auto d = bulk; d.id = hex_id(77); return save(d, "{}"); }(), errors::not_found()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_FALSE(c.answer.has_value());
    EXPECT_EQ(c.answer.error(), c.refusal);
  }
  EXPECT_EQ(draft_tables(), before);
}

TEST_F(EditorDraftOpenSave, AutosaveOfAnEndedDraftNamesItsStateBeforeTheRevision) {
  const EditorDraftRecord committed = open(EditorDraftKind::ai_profile, 1);
  ASSERT_TRUE(commit_editor_draft(database_, CommitEditorDraftInput{.draft_id = committed.id, .revision = 1}));
  const EditorDraftRecord discarded = open(EditorDraftKind::ai_profile, 2);
  ASSERT_TRUE(discard_editor_draft(database_, paths_, DiscardEditorDraftInput{.draft_id = discarded.id, .revision = 1}));
  const EditorDraftRecord conflicted = open(EditorDraftKind::ai_profile, 3);
  exec(fmt::format("UPDATE editor_drafts SET state = 'conflicted', conflicted_at = 1 WHERE id = '{}'", conflicted.id));

  EXPECT_EQ(save(committed, "{}").error(), CommandError("editor_draft_inactive", "This editor draft was already saved."));
  EXPECT_EQ(save(discarded, "{}").error(),
            CommandError("editor_draft_inactive", "This editor draft was already discarded."));
  EXPECT_EQ(save(conflicted, "{}").error(),
            CommandError("editor_draft_inactive", "This editor draft conflicts with newer saved data."));
  EXPECT_EQ(errors::inactive("archived"), CommandError("editor_draft_inactive", "This editor draft is no longer active."));
}

TEST_F(EditorDraftOpenSave, AutosaveReleasesDroppedImagesAndRemovesTheirFilesAfterTheLockIsReleased) {
  const EditorDraftRecord card = open(EditorDraftKind::card, 1);
  const std::string kept = hex_id(501), dropped = hex_id(502), saved_elsewhere = hex_id(503), never_named = hex_id(504);
  const auto kept_file = stage_image(kept, *card.asset_draft_id);
  const auto dropped_file = stage_image(dropped, *card.asset_draft_id);
  const auto saved_file = stage_image(saved_elsewhere, *card.asset_draft_id);
  clock_.advance(1);
  const auto unnamed_file = stage_image(never_named, *card.asset_draft_id);
  note_uses_image(saved_elsewhere);

  // Duplicates collapse into one link; images the payload never named are released at once.
  auto first = save(card, R"({"images":3})", {dropped, kept, dropped, saved_elsewhere});
  ASSERT_TRUE(first.has_value()) << first.error().message;
  EXPECT_EQ(rows("SELECT asset_id FROM editor_draft_assets ORDER BY asset_id"),
            kept + "\n" + dropped + "\n" + saved_elsewhere + "\n");
  EXPECT_FALSE(std::filesystem::exists(unnamed_file));
  EXPECT_EQ(value(fmt::format("SELECT lifecycle_state, draft_id, lifecycle_reason FROM assets WHERE id = '{}'",
                              never_named)),
            "deleted|∅|removed from durable editor draft");

  clock_.advance(10);
  bool checked_under_lock = false;
  auto second = save_editor_draft(
      database_, paths_,
      SaveEditorDraftInput{.draft_id = card.id,
                           .revision = first->revision,
                           .payload_schema_version = 1,
                           .payload = json_of(R"({"images":1})"),
                           .asset_ids = {kept}},
      [&](sqlite::Connection& connection) {
        checked_under_lock = true;
        EXPECT_FALSE(connection.in_transaction());
        EXPECT_TRUE(std::filesystem::exists(dropped_file));
      });
  ASSERT_TRUE(second.has_value()) << second.error().message;
  EXPECT_TRUE(checked_under_lock);
  EXPECT_FALSE(std::filesystem::exists(dropped_file));
  EXPECT_TRUE(std::filesystem::exists(kept_file));
  EXPECT_TRUE(std::filesystem::exists(saved_file));
  EXPECT_EQ(rows("SELECT id, lifecycle_state, deleted_at FROM assets ORDER BY id"),
            fmt::format("{}|staged|∅\n{}|deleted|{}\n{}|staged|∅\n{}|deleted|{}\n", kept, dropped, kStart + 11,
                        saved_elsewhere, never_named, kStart + 1));
  EXPECT_EQ(rows("SELECT asset_id, action, from_path, to_path, detail, occurred_at FROM asset_reconciliation_events "
                 "ORDER BY occurred_at"),
            fmt::format("{0}|deleted|assets/staging/{1}-{0}.png.stage|∅|removed from durable editor draft|{2}\n"
                        "{3}|deleted|assets/staging/{1}-{3}.png.stage|∅|removed from durable editor draft|{4}\n",
                        never_named, *card.asset_draft_id, kStart + 1, dropped, kStart + 11));
  EXPECT_EQ(rows("SELECT asset_id FROM editor_draft_assets"), kept + "\n");
}

// The images are released inside the transaction; when a later step fails, the rollback puts
// them back and their files stay.
TEST_F(EditorDraftOpenSave, AutosaveThatFailsAfterReleasingImagesRemovesNoFile) {
  const EditorDraftRecord card = open(EditorDraftKind::card, 1);
  const auto dropped_file = stage_image(hex_id(501), *card.asset_draft_id);
  exec("CREATE TRIGGER refuse_draft_update BEFORE UPDATE ON editor_drafts BEGIN SELECT RAISE(ABORT, 'refused'); END");
  const std::string before = draft_tables();
  EXPECT_EQ(save(card, R"({"v":1})").error().code, "database_error");
  EXPECT_TRUE(std::filesystem::exists(dropped_file));
  EXPECT_EQ(draft_tables(), before);
}

TEST_F(EditorDraftOpenSave, AutosaveRefusesImagesThatAreNotUsable) {
  const EditorDraftRecord card = open(EditorDraftKind::card, 1);
  const EditorDraftRecord other = open(EditorDraftKind::card, 2);
  const std::string draft = *card.asset_draft_id;
  stage_image(hex_id(601), *other.asset_draft_id);
  stage_image(hex_id(602), draft, /*with_file=*/false);
  stage_image(hex_id(603), draft, true, "quarantined");
  stage_image(hex_id(604), draft, true, "missing");
  stage_image(hex_id(605), draft, true, "ready");  // its active file was never written
  stage_image(hex_id(606), draft, true, "deleted");
  stage_image(hex_id(607), draft);
  exec(fmt::format("UPDATE assets SET staged_relative_path = NULL WHERE id = '{}'", hex_id(607)));
  stage_image(hex_id(608), draft);
  exec(fmt::format("UPDATE assets SET staged_relative_path = '../../outside.png' WHERE id = '{}'", hex_id(608)));

  const std::pair<std::string, CommandError> cases[] = {
      {hex_id(601), {"asset_draft_mismatch", "A staged image belongs to another editor draft."}},
      {hex_id(602), {"asset_stage_missing", "A staged image is no longer available. Add it again."}},
      {hex_id(603), {"asset_quarantined", "A referenced image was quarantined and must be restored before saving."}},
      {hex_id(604), {"asset_missing", fmt::format("The image '{}' is missing from the local library.", hex_id(604))}},
      {hex_id(605), {"asset_missing", fmt::format("The image '{}' is missing from the local library.", hex_id(605))}},
      {hex_id(606), {"asset_not_found", "One of the images used by this content is no longer available."}},
      {hex_id(607), {"asset_stage_missing", "A staged image has no managed path."}},
      {hex_id(608), {"asset_stage_missing", "A staged image is no longer available. Add it again."}},
  };
  const std::string before = draft_tables();
  for (const auto& [image, refusal] : cases) {
    SCOPED_TRACE(image);
    EXPECT_EQ(save(card, "{}", {image}).error(), refusal);
  }
  EXPECT_EQ(draft_tables(), before);

  // A ready image with its file in place passes.
  std::ofstream(paths_.app_data_dir / fmt::format("assets/images/{}.png", hex_id(605))) << "png";
  EXPECT_TRUE(save(card, "{}", {hex_id(605)}).has_value());
}

// A row with one path outside the library is damaged or hostile: it is retired, but none of its
// files is removed, not even the one its other path names inside the library.
TEST_F(EditorDraftOpenSave, ReleasedImageWithAPathOutsideTheLibraryIsRetiredAndItsFilesLeftAlone) {
  testing::DiagnosticLogCapture log;
  const EditorDraftRecord card = open(EditorDraftKind::card, 1);
  const std::filesystem::path outside = directory_ / "outside.png";
  std::ofstream(outside) << "keep me";
  const std::string hostile_stage = hex_id(701), hostile_active = hex_id(702);
  stage_image(hostile_stage, *card.asset_draft_id);
  const std::filesystem::path active_file = paths_.app_data_dir / fmt::format("assets/images/{}.png", hostile_stage);
  std::ofstream(active_file) << "png";
  exec(fmt::format("UPDATE assets SET staged_relative_path = '../outside.png' WHERE id = '{}'", hostile_stage));
  const std::filesystem::path staged_file = stage_image(hostile_active, *card.asset_draft_id);
  exec(fmt::format("UPDATE assets SET relative_path = '../outside.png' WHERE id = '{}'", hostile_active));

  ASSERT_TRUE(save(card, "{}").has_value());
  EXPECT_TRUE(std::filesystem::exists(outside));
  EXPECT_TRUE(std::filesystem::exists(active_file));
  EXPECT_TRUE(std::filesystem::exists(staged_file));
  EXPECT_EQ(rows("SELECT lifecycle_state FROM assets ORDER BY id"), "deleted\ndeleted\n");
  const auto refused = log.events("managed_asset_path_refused");
  ASSERT_EQ(refused.size(), 2u);
  EXPECT_EQ(refused[0].find("fields")->find("assetId")->as_string(), hostile_stage);
  EXPECT_EQ(refused[0].find("fields")->find("column")->as_string(), "staged_relative_path");
  EXPECT_EQ(refused[1].find("fields")->find("assetId")->as_string(), hostile_active);
  EXPECT_EQ(refused[1].find("fields")->find("column")->as_string(), "relative_path");
}

TEST_F(EditorDraftOpenSave, ListAnswersRecoverableDraftsNewestFirstAndLeavesUnreadableRowsOut) {
  testing::DiagnosticLogCapture log;
  EXPECT_EQ(json::encode(*list_editor_drafts(database_)), "[]");
  const EditorDraftRecord a = open(EditorDraftKind::card, 1);
  const EditorDraftRecord b = open(EditorDraftKind::card, 2);
  clock_.advance(1);
  const EditorDraftRecord newest = open(EditorDraftKind::template_, 3);
  const EditorDraftRecord conflicted = open(EditorDraftKind::ai_profile, 4);
  const EditorDraftRecord committed = open(EditorDraftKind::ai_profile, 5);
  const EditorDraftRecord damaged = open(EditorDraftKind::bulk_cards, 6);
  exec(fmt::format("UPDATE editor_drafts SET state = 'conflicted', conflicted_at = 1, updated_at = 5 WHERE id = '{}'",
                   conflicted.id));
  ASSERT_TRUE(commit_editor_draft(database_, CommitEditorDraftInput{.draft_id = committed.id, .revision = 1}));
  exec(fmt::format("UPDATE editor_drafts SET payload_json = 'not json' WHERE id = '{}'", damaged.id));

  auto listed = list_editor_drafts(database_);
  ASSERT_TRUE(listed.has_value());
  std::vector<std::string> ids;
  for (const EditorDraftRecord& draft : *listed) ids.push_back(draft.id);
  const auto [first_tie, second_tie] = std::minmax(a.id, b.id);
  EXPECT_EQ(ids, (std::vector<std::string>{newest.id, first_tie, second_tie, conflicted.id}));
  const auto unreadable = log.events("editor_draft_unreadable");
  ASSERT_EQ(unreadable.size(), 1u);
  EXPECT_EQ(unreadable[0].find("fields")->find("draftId")->as_string(), damaged.id);
}

}  // namespace
}  // namespace tamrel
