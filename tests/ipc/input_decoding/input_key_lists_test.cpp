// The registered command input records against the key-list table, the array-form table and
// the record-name table of the command inputs: each row is checked through the decoder the
// program registered for it, as soon as an arm declares the record. Rows whose record no arm
// declares yet are counted and reported, not failed.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/json/json.h"
#include "command_wiring.h"
#include "ipc/dispatch/command_arm_registry.h"

namespace tamrel {
namespace {

const CommandArmRegistry& wired() {
  static const CommandArmRegistry registry = wire_native_command_arms();
  return registry;
}

const InputRecordDeclaration* declared(std::string_view record) { return wired().input_records().find(record); }

std::string unknown_field_message(const std::vector<std::string_view>& keys) {
  return json::unknown_field("zzUnknown", keys);
}

void report_unregistered(const char* table, int count) {
  ::testing::Test::RecordProperty(std::string(table) + "RowsNotRegistered", count);
  std::printf("%s: %d row(s) not registered yet\n", table, count);
}

struct KeyListRow {
  const char* record;
  std::vector<std::string_view> commands;
  std::vector<std::string_view> keys;
};

TEST(InputKeyLists, RegisteredRecordsRefuseUnknownKeysListingTheirKeysInOrder) {
  const KeyListRow rows[] = {
      {"OpenEditorDraftInput", {"open_editor_draft"},
       {"operationId", "draftKind", "targetEntityId", "contextEntityId", "baseRevision", "payloadSchemaVersion",
        "initialPayload"}},
      {"SaveEditorDraftInput", {"save_editor_draft"}, {"draftId", "revision", "payloadSchemaVersion", "payload", "assetIds"}},
      {"CommitEditorDraftInput", {"commit_editor_draft"}, {"draftId", "revision", "targetEntityId"}},
      {"DiscardEditorDraftInput", {"discard_editor_draft"}, {"draftId", "revision"}},
      {"SaveCollectionStudyGuideOverlayInput", {"save_collection_study_guide_overlay"},
       {"overlayId", "collectionId", "guideId", "blockKey", "overlayKind", "baseContentHash", "richDoc", "plainText",
        "expectedRevision"}},
      {"SaveStudyGuideOverlayInput", {"save_document_study_guide_overlay"},
       {"overlayId", "documentId", "guideId", "topicId", "overlayKind", "baseContentHash", "richDoc", "plainText",
        "expectedRevision"}},
      {"DiscardCollectionStudyGuideOverlayInput", {"discard_collection_study_guide_overlay"},
       {"overlayId", "collectionId", "revision"}},
      {"DeleteDocumentStudyGuideInput", {"delete_document_study_guide"},
       {"documentId", "guideId", "expectedRevision", "operationId"}},
      {"ListStudyGuidesInput", {"list_study_guide_page"}, {"query", "sort", "offset", "limit", "subject"}},
      {"UpdateDeckInput", {"update_deck"}, {"deckId", "name", "description", "revision"}},
      {"RenameSubjectInput", {"rename_subject"}, {"subjectId", "name", "revision", "expectedLibraryRevision"}},
      {"MoveDeckToSubjectInput", {"move_deck_to_subject"}, {"deckId", "subjectId", "targetIndex", "expectedLibraryRevision"}},
      {"UpdateDeckFolderInput", {"update_deck_folder"}, {"folderId", "name", "revision", "expectedOrganizationRevision"}},
      {"MoveDeckInLibraryInput", {"move_deck_in_library"},
       {"deckId", "targetFolderId", "targetIndex", "expectedOrganizationRevision"}},
      {"DeckCardSummaryQuery", {"list_deck_card_summaries"}, {"deckId", "query", "sort", "limit", "offset"}},
      {"SearchCardsInput", {"search_cards", "list_matching_cards"},
       {"deckIds", "query", "tagIds", "availabilityFilter", "statusFilter", "reviewedFilter", "sort", "limit", "offset"}},
      {"AddNotebookPageInput", {"add_notebook_page"}, {"notebookId", "position", "paper", "pageSize", "layout"}},
      {"SaveLessonProgressInput", {"save_lesson_progress"}, {"lessonId", "revisionNumber", "currentStep", "finished"}},
      {"AnswerLessonCheckInput", {"answer_lesson_check"}, {"lessonId", "revisionNumber", "stepKey", "optionId"}},
      {"AnswerLectureQuestionInput", {"answer_lecture_question"}, {"lessonId", "revisionNumber", "slideKey", "optionId"}},
      {"ChangeTutorMemoryInput", {"change_tutor_memory"}, {"operationId", "conversationId", "expectedRevision", "action"}},
      {"UpdateTutorProjectInput", {"update_tutor_project"},
       {"operationId", "projectId", "expectedRevision", "title", "description", "instructions", "defaultScope"}},
      {"SetTutorProjectArchivedInput", {"set_tutor_project_archived"},
       {"operationId", "projectId", "expectedRevision", "archived"}},
      {"RenameConversationInput", {"rename_tutor_conversation"},
       {"operationId", "conversationId", "expectedOrganizationRevision", "title"}},
      {"MoveConversationInput", {"move_tutor_conversation"},
       {"operationId", "conversationId", "expectedOrganizationRevision", "projectId", "applyProjectDefault"}},
      {"SetConversationArchivedInput", {"set_tutor_conversation_archived"},
       {"operationId", "conversationId", "expectedOrganizationRevision", "archived"}},
      {"DeleteConversationInput", {"delete_tutor_conversation"},
       {"operationId", "conversationId", "expectedRevision", "expectedOrganizationRevision"}},
      {"SaveEmbeddingOptionsInput", {"save_embedding_options"},
       {"profileId", "modelId", "expectedRevision", "dimensions", "inputPolicy"}},
      {"SaveSpeechSettingsInput", {"save_speech_settings"}, {"profileId", "modelId", "voice", "expectedRevision"}},
      {"UpdateDocumentCollectionInput", {"update_document_collection"},
       {"operationId", "collectionId", "name", "revision", "expectedOrganizationRevision"}},
      {"DeleteDocumentCollectionInput", {"delete_document_collection"},
       {"operationId", "collectionId", "revision", "expectedOrganizationRevision"}},
      {"AddDocumentCollectionMembershipInput", {"add_document_collection_membership"},
       {"operationId", "collectionId", "documentId", "expectedOrganizationRevision"}},
      {"MoveDocumentCollectionMembershipInput", {"move_document_collection_membership"},
       {"operationId", "membershipId", "targetCollectionId", "revision", "expectedOrganizationRevision"}},
      {"RemoveDocumentCollectionMembershipInput", {"remove_document_collection_membership"},
       {"operationId", "membershipId", "revision", "expectedOrganizationRevision"}},
      {"StartDevicePairingInput", {"start_device_pairing"},
       {"transport", "hostOverride", "includeApiSettings", "selection", "expiresInSeconds"}},
  };
  int unregistered = 0;
  for (const KeyListRow& row : rows) {
    const InputRecordDeclaration* record = declared(row.record);
    if (record == nullptr) {
      ++unregistered;
      continue;
    }
    SCOPED_TRACE(row.record);
    EXPECT_EQ(record->keys, std::vector<std::string>(row.keys.begin(), row.keys.end()));
    for (std::string_view command : row.commands) {
      const InputRecordDeclaration* of_command = wired().input_records().of_command(command);
      EXPECT_TRUE(of_command != nullptr && of_command->name == row.record) << command;
    }
    EXPECT_EQ(record->decode(*json::parse(R"({"zzUnknown":0})")), std::unexpected(unknown_field_message(row.keys)));
  }
  // The records built with the first command group are among them.
  EXPECT_NE(declared("OpenEditorDraftInput"), nullptr);
  EXPECT_NE(declared("SaveEditorDraftInput"), nullptr);
  EXPECT_NE(declared("DiscardCollectionStudyGuideOverlayInput"), nullptr);
  // So are the records of the study-guide, deck, collection and device-sync commands.
  for (const char* record :
       {"SaveCollectionStudyGuideOverlayInput", "SaveStudyGuideOverlayInput", "DeleteDocumentStudyGuideInput",
        "ListStudyGuidesInput", "UpdateDeckInput", "UpdateDeckFolderInput", "MoveDeckInLibraryInput",
        "DeckCardSummaryQuery", "SaveLessonProgressInput", "UpdateDocumentCollectionInput",
        "DeleteDocumentCollectionInput", "AddDocumentCollectionMembershipInput",
        "MoveDocumentCollectionMembershipInput", "RemoveDocumentCollectionMembershipInput", "StartDevicePairingInput"}) {
    EXPECT_NE(declared(record), nullptr) << record;
  }
  report_unregistered("keyList", unregistered);
}

// One element of an array form: its key, a value of its kind, the "expected" word a value of
// another kind meets (empty for a free JSON value, which takes anything), and its default
// (JSON text; nullptr for a required element).
struct Element {
  std::string_view key;
  const char* sample;
  const char* expected;
  const char* default_value;
};

struct ArrayFormRow {
  const char* record;
  std::vector<Element> elements;
};

constexpr const char* kString = "a string";
constexpr const char* kI64 = "i64";
constexpr const char* kSequence = "a sequence";
constexpr const char* kBoolean = "a boolean";
constexpr const char* kEnumeration = "string or map";

// `{"key":sample,...}` for the elements whose index `take` allows.
template <class Take>
std::string object_of(const std::vector<Element>& elements, Take take) {
  std::string out = "{";
  for (std::size_t i = 0; i < elements.size(); ++i) {
    if (!take(i)) continue;
    if (out.size() > 1) out += ",";
    out += "\"" + std::string(elements[i].key) + "\":" + elements[i].sample;
  }
  return out + "}";
}

std::string array_of(const std::vector<Element>& elements, std::size_t count, std::optional<std::size_t> replaced = {},
                     const char* replacement = "") {
  std::string out = "[";
  for (std::size_t i = 0; i < count; ++i) {
    if (i > 0) out += ",";
    out += (replaced && *replaced == i) ? replacement : elements[i].sample;
  }
  return out + "]";
}

// The member `key` of a record's encoding, as compact JSON.
std::string member_of(const std::string& encoded, std::string_view key) {
  auto value = json::parse(encoded);
  if (!value || !value->if_object()) return "<not an object>";
  const json::Value* member = value->if_object()->find(key);
  return member == nullptr ? "<absent>" : json::write(*member);
}

void check_array_form(const InputRecordDeclaration& record, const std::vector<Element>& elements) {
  std::vector<std::string> keys;
  for (const Element& e : elements) keys.emplace_back(e.key);
  EXPECT_EQ(record.keys, keys);

  // Every element given: each decodes as its sample.
  const std::string full = array_of(elements, elements.size());
  auto decoded = record.decode(*json::parse(full));
  ASSERT_TRUE(decoded) << full << ": " << decoded.error();

  // The kind of each element: a value of another kind is refused with the kind's word.
  for (std::size_t i = 0; i < elements.size(); ++i) {
    const bool boolean = std::string_view(elements[i].expected) == kBoolean;
    const std::string probe = array_of(elements, elements.size(), i, boolean ? "{}" : "true");
    auto outcome = record.decode(*json::parse(probe));
    if (*elements[i].expected == '\0') {
      EXPECT_TRUE(outcome) << "a free value takes anything: " << probe;
    } else {
      EXPECT_EQ(outcome, std::unexpected(std::string(boolean ? "invalid type: map" : "invalid type: boolean `true`") +
                                         ", expected " + elements[i].expected))
          << probe;
    }
  }

  // Defaults: an object of the required elements alone, and the array cut after the last
  // required element, both decode with every other element at its default.
  const auto required = [&](std::size_t i) { return elements[i].default_value == nullptr; };
  std::size_t last_required = 0;
  for (std::size_t i = 0; i < elements.size(); ++i) {
    if (required(i)) last_required = i + 1;
  }
  for (const std::string& text : {object_of(elements, required), array_of(elements, last_required)}) {
    auto defaults = record.decode(*json::parse(text));
    ASSERT_TRUE(defaults) << text << ": " << defaults.error();
    for (std::size_t i = last_required; i < elements.size(); ++i) {
      EXPECT_EQ(member_of(*defaults, elements[i].key), elements[i].default_value) << text << " " << elements[i].key;
    }
  }
  if (last_required > 0) {
    const std::string short_array = array_of(elements, last_required - 1);
    auto refused = record.decode(*json::parse(short_array));
    EXPECT_FALSE(refused) << short_array;
  }
}

TEST(InputKeyLists, RegisteredArrayFormsHaveTheirElementKindsAndDefaults) {
  const ArrayFormRow rows[] = {
      {"DeckCardSummaryQuery",
       {{"deckId", R"("d")", kString, nullptr},
        {"query", R"("q")", kString, R"("")"},
        {"sort", R"("s")", kString, R"("created_desc")"},
        {"limit", "7", kI64, "50"},
        {"offset", "7", kI64, "0"}}},
      {"SearchCardsInput",
       {{"deckIds", R"(["d"])", kSequence, "[]"},
        {"query", R"("q")", kString, R"("")"},
        {"tagIds", R"(["t"])", kSequence, "[]"},
        {"availabilityFilter", R"("x")", kString, R"("all")"},
        {"statusFilter", R"("x")", kString, R"("active")"},
        {"reviewedFilter", R"("x")", kString, R"("all")"},
        {"sort", R"("x")", kString, R"("updated_desc")"},
        {"limit", "7", kI64, "100"},
        {"offset", "7", kI64, "0"}}},
      {"UpdateDeviceSyncNameInput", {{"displayName", R"("n")", kString, nullptr}}},
      {"WebviewDiagnosticInput",
       {{"event", R"("e")", kString, nullptr}, {"message", R"("m")", kString, nullptr}, {"stack", R"("s")", kString, "null"}}},
      {"SaveEditorDraftInput",
       {{"draftId", R"("d")", kString, nullptr},
        {"revision", "7", kI64, nullptr},
        {"payloadSchemaVersion", "7", kI64, nullptr},
        {"payload", R"({"any":[1]})", "", nullptr},
        {"assetIds", R"(["a"])", kSequence, "[]"}}},
      {"ImportImageInput", {{"stagedFileId", R"("s")", kString, nullptr}, {"draftId", R"("d")", kString, nullptr}}},
      {"BeginStudyTargetBundleInput",
       {{"operationId", R"("o")", kString, nullptr},
        {"target", R"({"kind":"document","id":"x"})", "struct StudyTargetRef", nullptr},
        {"generationInstructions", R"("g")", kString, "null"},
        {"outputPolicy", R"({"flashcards":true,"studyGuide":false})", "struct StudyTargetOutputPolicy",
         R"({"flashcards":true,"studyGuide":true})"},
        {"recreateArtifacts", R"(["flashcards"])", kSequence, "[]"}}},
      {"GetCardMarkSourceInput", {{"noteId", R"("n")", kString, nullptr}}},
      {"SetDocumentFigureHiddenInput",
       {{"documentId", R"("d")", kString, nullptr},
        {"figureId", R"("f")", kString, nullptr},
        {"hidden", "true", kBoolean, nullptr}}},
      {"StartPracticeInput",
       {{"operationId", R"("o")", kString, nullptr},
        {"subjectIds", R"(["s"])", kSequence, "[]"},
        {"deckIds", R"(["d"])", kSequence, "[]"},
        {"tagIds", R"(["t"])", kSequence, "[]"},
        {"shuffle", "true", kBoolean, nullptr},
        {"mode", R"("m")", kString, nullptr}}},
      {"GetDocumentAnnotationsInput", {{"documentId", R"("d")", kString, nullptr}}},
      {"ChangeTutorMemoryInput",
       {{"operationId", R"("o")", kString, nullptr},
        {"conversationId", R"("c")", kString, nullptr},
        {"expectedRevision", "7", kI64, nullptr},
        {"action", R"("forget_earlier")", kEnumeration, nullptr}}},
      {"SetAiTaskDefaultInput",
       {{"operationId", R"("o")", kString, nullptr},
        {"taskKind", R"("tutor")", kEnumeration, nullptr},
        {"profileId", R"("p")", kString, nullptr},
        {"modelId", R"("m")", kString, "null"},
        {"reasoningEffort", R"("r")", kString, "null"}}},
  };
  int unregistered = 0;
  for (const ArrayFormRow& row : rows) {
    const InputRecordDeclaration* record = declared(row.record);
    if (record == nullptr) {
      ++unregistered;
      continue;
    }
    SCOPED_TRACE(row.record);
    check_array_form(*record, row.elements);
  }
  EXPECT_NE(declared("SaveEditorDraftInput"), nullptr);
  for (const char* record : {"DeckCardSummaryQuery", "UpdateDeviceSyncNameInput", "WebviewDiagnosticInput",
                             "ImportImageInput", "BeginStudyTargetBundleInput", "GetCardMarkSourceInput",
                             "SetDocumentFigureHiddenInput", "StartPracticeInput", "GetDocumentAnnotationsInput"}) {
    EXPECT_NE(declared(record), nullptr) << record;
  }
  report_unregistered("arrayForm", unregistered);
}

struct RecordNameRow {
  const char* name;
  std::vector<std::string_view> commands;  // empty: decoded outside the command layer
  const char* probe = "true";              // an `input` that the record's type refuses
};

TEST(InputKeyLists, RegisteredCommandsShowTheirRecordNames) {
  const RecordNameRow rows[] = {
      {"TransferMetadata", {}},
      {"ServerHello", {}},
      {"ClientHello", {}},
      {"RemoteErrorFrame", {}},
      {"FileHeader", {}},
      {"DeckExportSummary", {}},
      {"ImportReport", {}},
      {"ImportIssue", {}},
      {"EditResult", {}},
      {"TimeRangeMs", {}},
      {"MaterialScope", {"preview_semantic_preparation"}, R"({"scope":{"kind":"selection","members":[true]}})"},
      {"GenerateMorePdfFlashcardsInput", {"generate_more_pdf_flashcards"}},
      {"ReadDocumentSourceAssetInput", {"read_document_source_asset"}},
      {"GetTopicCardsInput", {"get_document_topic_card_ids"}},
      {"GetTopicCardProjectionInput", {"get_document_topic_card_projection"}},
      {"ImportMediaInput", {"import_media"}},
      {"ReadMediaAssetInput", {"read_media_asset"}},
      {"WriteSourceNotesInput", {"write_source_notes"}},
      {"ReleaseExternalImportInput", {"release_staged_external_import"}},
      {"PublishPreparedExportInput", {"share_prepared_export", "stream_publish_prepared_export"}},
      {"ReleasePreparedExportInput", {"release_prepared_export"}},
      {"PrepareLibraryRestoreInput", {"prepare_library_restore_async"}},
      {"DeleteCardsInput", {"delete_cards"}},
      {"StageImageFileInput", {"stage_image_collection_file"}},
      {"StageImageFileChunkInput", {"stage_image_collection_file_chunk"}},
      {"UndoDeletionInput", {"undo_deletion"}},
      {"AnalyticsQueryDto", {"get_analytics"}},
      {"ProgressQueryDto",
       {"get_review_log", "get_progress_topics", "get_progress_sessions", "get_progress_question_types"}},
      {"ImportGeneratedFlashcardsInput", {"import_generated_flashcards"}},
  };
  int unregistered = 0;
  for (const RecordNameRow& row : rows) {
    bool checked = false;
    for (std::string_view command : row.commands) {
      const InputRecordDeclaration* record = wired().input_records().of_command(command);
      if (record == nullptr) continue;
      checked = true;
      EXPECT_EQ(record->decode(*json::parse(row.probe)),
                std::unexpected("invalid type: boolean `true`, expected struct " + std::string(row.name)))
          << command;
    }
    if (!checked) ++unregistered;
  }
  report_unregistered("recordName", unregistered);
}

}  // namespace
}  // namespace tamrel
