#include "ipc_wire_contract/contract_fixtures.h"

#include <string_view>

#include "base/json/json.h"
#include "decks/deck_summary_dto.h"
#include "home_summary/home_summary_dto.h"
#include "base/command_error_json.h"
#include "ipc_wire_contract/encoding_fixture.h"
#include "settings/app_settings_dto.h"
#include "startup/session_status.h"
#include "subjects/subject_filing_review_dto.h"
#include "subjects/subject_library_dto.h"

namespace tamrel::wire_contract {
namespace {

// An identifier (32 digits) or digest (64 digits) made of one repeated digit.
std::string repeated(char digit, std::size_t count) { return std::string(count, digit); }
std::string id_of(char digit) { return repeated(digit, 32); }

DeckSummaryDto deck_summary() {
  DeckSummaryDto deck;
  deck.id = id_of('1');
  deck.name = "Physiology";
  deck.description = "Representative deck";
  deck.source_note_count = 3;
  deck.generated_card_count = 5;
  deck.studyable_due_count = 2;
  deck.created_at = 10;
  deck.updated_at = 20;
  deck.revision = 4;
  return deck;
}

AppSettingsDto app_settings() {
  AppSettingsDto settings;
  settings.theme = "dark";
  settings.ui_font = "plex";
  settings.card_font = "plex";
  settings.ui_scale = 100;
  settings.card_base_size = 18;
  settings.motion_preference = "system";
  settings.material_preference = "automatic";
  settings.decorative_artwork = true;
  settings.celebrations_enabled = true;
  settings.tutorials_enabled = false;
  settings.confirm_deletions = true;
  settings.practice_shuffle = true;
  settings.display_question_on_answer = false;
  settings.desired_retention = 0.9;
  settings.daily_new_limit = 20;
  settings.daily_review_limit = 200;
  settings.new_day_start_hour = 4;
  settings.guide_pdf_theme = "sage";
  settings.guide_pdf_include_notes = true;
  settings.lecture_audio_with_new_lessons = true;
  settings.speech_auto_send_seconds = 2;
  return settings;
}

LiveRestoreResult completed_restore() {
  LiveRestoreResult restore;
  restore.operation_id = id_of('2');
  restore.deck_count = 2;
  restore.card_count = 5;
  restore.document_count = 1;
  restore.template_count = 3;
  restore.review_count = 8;
  restore.asset_count = 4;
  restore.restart_required = false;
  restore.completed = true;
  return restore;
}

SessionStatus library_session(LiveRestoreResult restore) {
  SessionStatus session;
  session.generation = 7;
  session.ready = true;
  session.restoring = false;
  session.recovery_required = false;
  session.last_restore = std::move(restore);
  return session;
}

SubjectLibraryDto subject_library() {
  SubjectLibraryDto library;
  library.library_revision = 9;
  library.document_filing_revision = 4;
  library.subjects = {SubjectDto{.id = id_of('3'),
                                 .name = "Pharmacology",
                                 .sort_order = 1000,
                                 .created_at = 10,
                                 .updated_at = 20,
                                 .revision = 2}};
  library.decks = {
      SubjectDeckPlacementDto{.deck_id = id_of('1'), .subject_id = id_of('3'), .sort_order = 1000},
      SubjectDeckPlacementDto{.deck_id = id_of('4'), .subject_id = std::nullopt, .sort_order = 1000},
  };
  library.documents = {SubjectDocumentPlacementDto{.document_id = id_of('5'), .subject_id = id_of('3')}};
  library.study_ranges = {DocumentStudyRangeDto{.id = id_of('6'),
                                                .document_id = id_of('5'),
                                                .unit_kind = "page",
                                                .start_unit = 10,
                                                .end_unit = 40,
                                                .source_sha256 = repeated('7', 64),
                                                .created_at = 30}};
  library.left_out_document_ids = {id_of('5')};
  library.check_these_count = 1;
  return library;
}

SubjectFilingReviewDto subject_filing_review() {
  json::Object detail;
  detail.insert_or_assign("folderSubjectId", json::Value(nullptr));
  detail.insert_or_assign("subjectIds", json::Value(json::Array{json::Value(id_of('3'))}));
  return SubjectFilingReviewDto{.entity_kind = "deck",
                                .entity_id = id_of('4'),
                                .reason = "moved_to_collection_subject",
                                .detail = json::Value(std::move(detail)),
                                .label = "Pharmacology study bundle"};
}

HomeSummaryDto home_summary() {
  HomeSummaryDto summary;
  summary.study_date = "2026-10-05";
  summary.today = HomeTodayDto{.due_reviews = 31,
                               .due_new = 12,
                               .scheduled_reviews = 31,
                               .scheduled_new = 12,
                               .reviews_remaining = 180,
                               .new_remaining = 15,
                               .subject_count = 2,
                               .deck_ids = {id_of('1'), id_of('4')},
                               .estimated_minutes = 7,
                               .estimate_ms_per_card = 9500,
                               .estimate_review_count = 120};
  summary.subjects = {HomeSubjectSummaryDto{.subject_id = id_of('3'),
                                            .due_reviews = 28,
                                            .due_new = 12,
                                            .scheduled_reviews = 28,
                                            .scheduled_new = 12,
                                            .card_count = 340,
                                            .deck_count = 1,
                                            .source_count = 1,
                                            .has_overview_guide = true,
                                            .guide_count = 2,
                                            .lesson_count = 16,
                                            .podcast_count = 1,
                                            .cover = SubjectCoverDto{.document_id = id_of('5'),
                                                                     .page_number = 4,
                                                                     .page_width = 612.0,
                                                                     .page_height = 792.0,
                                                                     .left = 72.0,
                                                                     .top = 120.5,
                                                                     .width = 300.0,
                                                                     .height = 200.0},
                                            .due_deck_ids = {id_of('1')}}};
  summary.no_subject = HomeSubjectSummaryDto{.subject_id = std::nullopt,
                                             .due_reviews = 3,
                                             .due_new = 0,
                                             .scheduled_reviews = 3,
                                             .scheduled_new = 0,
                                             .card_count = 25,
                                             .deck_count = 1,
                                             .source_count = 0,
                                             .has_overview_guide = false,
                                             .guide_count = 0,
                                             .lesson_count = 0,
                                             .podcast_count = 0,
                                             .cover = std::nullopt,
                                             .due_deck_ids = {id_of('4')}};
  return summary;
}

// Each member is the record's own compact encoding read back as a value, so the document holds
// exactly the member names, order and number forms the back end writes.
template <class Record>
void add_member(json::Object& document, std::string_view name, const Record& record) {
  document.append_unchecked(std::string(name), json::to_value(record));
}

}  // namespace

json::Value fixture_document() {
  json::Object document;
  document.reserve(10);
  add_member(document, "commandError", CommandError("example_error", "Example safe message."));
  add_member(document, "deckSummary", deck_summary());
  add_member(document, "appSettings", app_settings());
  LiveRestoreResult restore = completed_restore();
  add_member(document, "completedRestore", LiveRestoreResult(restore));
  add_member(document, "librarySession", library_session(std::move(restore)));
  add_member(document, "subjectLibrary", subject_library());
  add_member(document, "subjectFilingReview", subject_filing_review());
  add_member(document, "homeSummary", home_summary());
  add_member(document, "encoding",
             EncodingFixture(EncodingFixtureReady{
                 .bytes = {0, 127, 255}, .optional = std::nullopt, .signed_value = -7, .unsigned_value = 42}));
  add_member(document, "emptyEncoding", EncodingFixture(EncodingFixtureEmpty{}));
  return json::Value(std::move(document));
}

std::string fixtures_json() {
  std::string text = json::write_pretty(fixture_document());
  text.push_back('\n');
  return text;
}

}  // namespace tamrel::wire_contract
