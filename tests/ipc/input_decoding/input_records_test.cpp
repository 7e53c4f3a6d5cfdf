// The input records of the remaining command groups, decoded through the decoder the program
// registered for each command: a row gives a command, the JSON under `input`, and either the
// decoding message or the record as it encodes after decoding. The rows follow each group's
// edge cases: defaults and what refuses null, the per-variant key policies of the tagged
// records, fixed-length arrays, floats that take integers, integer ranges, and the order in
// which missing keys are reported. A last table checks that every command of these groups is
// wired to its record, by the record's own name.
#include <gtest/gtest.h>

#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "base/json/json.h"
#include "command_wiring.h"
#include "ipc/dispatch/command_arm_registry.h"

namespace tamrel {
namespace {

using Outcome = std::expected<std::string, std::string>;  // encoded record, or the message

const CommandArmRegistry& wired() {
  static const CommandArmRegistry registry = wire_native_command_arms();
  return registry;
}

Outcome decode(std::string_view command, std::string_view input) {
  const InputRecordDeclaration* record = wired().input_records().of_command(command);
  if (record == nullptr) return std::unexpected("no input record is registered for " + std::string(command));
  auto parsed = json::parse(input);
  if (!parsed) return std::unexpected("unparsable test input: " + parsed.error().message());
  return record->decode(*parsed);
}

struct Row {
  const char* command;
  std::string input;
  const char* message;  // the decoding message; nullptr when the row decodes
  const char* encoded;  // the decoded record's encoding, when it decodes ("" = not compared)
};

Row fails(const char* command, std::string input, const char* message) {
  return {command, std::move(input), message, nullptr};
}
Row decodes(const char* command, std::string input, const char* encoded = "") {
  return {command, std::move(input), nullptr, encoded};
}

void check_rows(const std::vector<Row>& rows) {
  for (const Row& row : rows) {
    const Outcome outcome = decode(row.command, row.input);
    if (row.message != nullptr) {
      EXPECT_EQ(outcome ? "decoded as " + *outcome : outcome.error(), row.message) << row.command << " " << row.input;
    } else if (!outcome) {
      ADD_FAILURE() << row.command << " " << row.input << " failed: " << outcome.error();
    } else if (*row.encoded != '\0') {
      EXPECT_EQ(*outcome, row.encoded) << row.command << " " << row.input;
    }
  }
}

TEST(InputRecords, DevicePairingMediaAndSpeech) {
  check_rows({
      fails("join_device_pairing", "{}", "missing field `invitation`"),
      decodes("import_media", R"({"draftId":"d","operationId":"o"})", R"({"operationId":"o","draftId":"d"})"),
      fails("read_media_asset", R"({"assetId":"a","size":1})", "unknown field `size`, expected `assetId`"),
      fails("transcribe_speech", R"({"samplesBase64":"AA==","sampleRate":16000.0})",
            "invalid type: floating point `16000.0`, expected u32"),
      fails("transcribe_speech", R"({"samplesBase64":"AA==","sampleRate":-8000})",
            "invalid value: integer `-8000`, expected u32"),
      fails("transcribe_speech", R"({"samplesBase64":"AA==","rate":1})",
            "unknown field `rate`, expected `samplesBase64` or `sampleRate`"),
      decodes("transcribe_speech", R"({"samplesBase64":"not base64","sampleRate":0})",
              R"({"samplesBase64":"not base64","sampleRate":0})"),
      decodes("install_device_voice", R"({"modelId":""})", R"({"modelId":""})"),
  });
}

TEST(InputRecords, ImportExportAndStaging) {
  const char* purposes = "unknown variant `Image`, expected one of `image`, `pdf_document`, `document`, "
                         "`study_content`, `library_backup`";
  check_rows({
      fails("stream_select_and_stage_external_import", R"({"operationId":"o","purpose":"Image"})", purposes),
      decodes("stream_select_and_stage_external_imports", R"({"operationId":"o","purpose":{"library_backup":null}})",
              R"({"operationId":"o","purpose":"library_backup"})"),
      fails("stream_select_and_stage_external_import", R"({"operationId":"o","purpose":{"image":null,"document":null}})",
            "invalid value: map, expected map with a single key"),
      fails("stream_select_and_stage_external_import", R"({"operationId":"o","purpose":3})",
            "invalid type: integer `3`, expected string or map"),
      decodes("share_prepared_export", R"({"preparedExportId":"p"})", R"({"preparedExportId":"p"})"),
      fails("stream_publish_prepared_export", R"({"id":"p"})", "unknown field `id`, expected `preparedExportId`"),
      fails("prepare_library_backup_async", "{}", "missing field `operationId`"),
      fails("stage_image_collection_file", R"({"operationId":"o","dataBase64":""})", "missing field `displayName`"),
      fails("stage_image_collection_file_chunk", R"({"operationId":"o","displayName":"n","totalBytes":1,"dataBase64":""})",
            "missing field `offset`"),
      fails("stage_image_collection_file_chunk",
            R"({"operationId":"o","displayName":"n","totalBytes":1,"offset":0,"dataBase64":"","finalChunk":"true"})",
            "invalid type: string \"true\", expected a boolean"),
      fails("stage_image_collection_file_chunk",
            R"({"operationId":"o","displayName":"n","totalBytes":9223372036854775808,"offset":0,"dataBase64":"","finalChunk":true})",
            "invalid value: integer `9223372036854775808`, expected i64"),
      decodes("stage_image_collection_file_chunk",
              R"({"operationId":"o","displayName":"","totalBytes":-1,"offset":5,"dataBase64":"%","finalChunk":false})"),
      decodes("import_deck", R"(["o","s"])", R"({"operationId":"o","stagedFileId":"s"})"),
  });
}

TEST(InputRecords, DocumentPagesFiguresAndOcclusionImages) {
  check_rows({
      decodes("render_document_page_tile",
              R"({"documentId":"d","pageNumber":-1,"pageWidth":10,"pageHeight":10,"left":0,"top":0,"width":4294967295,"height":1})",
              R"({"documentId":"d","pageNumber":-1,"pageWidth":10,"pageHeight":10,"left":0,"top":0,"width":4294967295,"height":1})"),
      fails("render_document_page_tile",
            R"({"documentId":"d","pageNumber":1,"pageWidth":10,"pageHeight":10,"left":-1,"top":0,"width":1,"height":1})",
            "invalid value: integer `-1`, expected u32"),
      fails("render_document_page_tile",
            R"({"documentId":"d","pageNumber":1,"pageWidth":10,"pageHeight":10,"left":0,"top":0,"width":4294967296,"height":1})",
            "invalid value: integer `4294967296`, expected u32"),
      fails("render_document_page_tile", R"({"documentId":"d","pageNumber":1,"pageHeight":10,"left":0,"top":0,"width":1})",
            "missing field `pageWidth`"),
      fails("get_document_page_text", R"({"documentId":"d","pageNumber":2.5})",
            "invalid type: floating point `2.5`, expected i64"),
      decodes("preview_occlusion_image",
              R"({"definitionJson":"{not json","presentationKey":"k","assetDraftId":null,"revealed":true,"maximumEdge":0})",
              R"({"definitionJson":"{not json","presentationKey":"k","assetDraftId":null,"revealed":true,"maximumEdge":0})"),
      fails("preview_occlusion_image",
            R"({"definitionJson":{},"presentationKey":"k","revealed":true,"maximumEdge":0})",
            "invalid type: map, expected a string"),
      decodes("prepare_occlusion_image", R"(["s","d"])", R"({"stagedFileId":"s","draftId":"d"})"),
      fails("read_document_source_asset", R"({"documentId":"d"})", "missing field `assetId`"),
      decodes("find_document_figures", R"({"documentId":"d"})", R"({"documentId":"d"})"),
      fails("read_document_figures", R"({"documentId":"d","page":1})", "unknown field `page`, expected `documentId`"),
      fails("generate_document_study_guide", "[]", "invalid length 0, expected struct GenerateDocumentStudyGuideInput with 1 element"),
  });
}

TEST(InputRecords, LessonsLecturesPodcastsAndVoices) {
  const std::string podcast = R"("subjectId":"s","lessonIds":[],"operationId":"o")";
  check_rows({
      decodes("write_subject_course", R"({"subjectId":"s","operationId":"o"})",
              R"({"subjectId":"s","operationId":"o","rewrite":false})"),
      fails("write_subject_course", R"({"subjectId":"s","operationId":"o","rewrite":null})",
            "invalid type: unit value, expected a boolean"),
      fails("update_lesson_from_sources", R"({"subjectId":"s","operationId":"o"})",
            "unknown field `subjectId`, expected `lessonId` or `operationId`"),
      decodes("write_podcast", "{" + podcast + R"(,"targetMinutes":0,"voices":null})",
              R"({"subjectId":"s","lessonIds":[],"targetMinutes":0,"voices":null,"operationId":"o"})"),
      decodes("write_podcast", "{" + podcast + R"(,"targetMinutes":5,"voices":["a","b"]})",
              R"({"subjectId":"s","lessonIds":[],"targetMinutes":5,"voices":["a","b"],"operationId":"o"})"),
      fails("write_podcast", "{" + podcast + R"(,"targetMinutes":5,"voices":["a"]})",
            "invalid length 1, expected an array of length 2"),
      fails("write_podcast", "{" + podcast + R"(,"targetMinutes":5,"voices":[]})",
            "invalid length 0, expected an array of length 2"),
      fails("write_podcast", "{" + podcast + R"(,"targetMinutes":5,"voices":["a","b","c"]})",
            "invalid length 3, expected fewer elements in array"),
      fails("write_podcast", "{" + podcast + R"(,"targetMinutes":5,"voices":["a",1]})",
            "invalid type: integer `1`, expected a string"),
      fails("write_podcast", "{" + podcast + R"(,"targetMinutes":5,"voices":"a"})",
            "invalid type: string \"a\", expected an array of length 2"),
      fails("write_podcast", "{" + podcast + R"(,"targetMinutes":4294967296})",
            "invalid value: integer `4294967296`, expected u32"),
      fails("write_podcast", "{" + podcast + R"(,"targetMinutes":12.5})", "invalid type: floating point `12.5`, expected u32"),
      fails("write_podcast", R"({"subjectId":"s","targetMinutes":5})", "missing field `lessonIds`"),
      fails("write_podcast", "{" + podcast + "}", "missing field `targetMinutes`"),
      decodes("narrate_lecture_part", R"({"lessonId":"l","revisionNumber":2,"slideKey":"s"})",
              R"({"lessonId":"l","revisionNumber":2,"slideKey":"s","replyTo":null,"ask":false})"),
      decodes("narrate_lecture_part", R"({"lessonId":"l","revisionNumber":2,"slideKey":"s","replyTo":"r","ask":true})"),
      fails("narrate_lesson_step", R"({"lessonId":"l","revisionNumber":true,"stepKey":"k"})",
            "invalid type: boolean `true`, expected i64"),
      decodes("write_lesson_lecture_script", R"({"lessonId":"l","revisionNumber":-9,"operationId":"o"})"),
      decodes("narrate_podcast_turn", R"({"podcastId":"p","turnKey":"t"})"),
      decodes("try_speech_voice", "{}", R"({"description":null})"),
      fails("try_speech_voice", R"({"voiceId":"v"})", "unknown field `voiceId`, expected `description`"),
  });
}

TEST(InputRecords, FlashcardRunClipNotebookPdfAndPracticeOcclusion) {
  const std::string tile = R"("draftId":"a","documentId":"d","pageNumber":1,"pageHeight":792,"x":0,"y":-3,"width":1.5,"height":2)";
  const std::string target = R"("target":{"sessionId":"s","cardId":"c","instanceId":"i"})";
  check_rows({
      decodes("run_document_flashcard_generation", R"({"documentId":"d"})",
              R"({"documentId":"d","generationInstructions":null,"destinationDeckId":null})"),
      decodes("run_document_flashcard_generation", R"(["d"])",
              R"({"documentId":"d","generationInstructions":null,"destinationDeckId":null})"),
      decodes("run_document_flashcard_generation", R"(["d"," a\r\nb\rc\t "])",
              R"({"documentId":"d","generationInstructions":"a\nb\nc","destinationDeckId":null})"),
      decodes("run_document_flashcard_generation", R"({"documentId":"d","generationInstructions":" \n\r\n ","destinationDeckId":null})",
              R"({"documentId":"d","generationInstructions":null,"destinationDeckId":null})"),
      fails("run_document_flashcard_generation", R"({"documentId":"d","generationInstructions":"a\u000bb"})",
            "Generation instructions contain unsupported control characters. Use ordinary text, tabs, and line breaks."),
      fails("run_document_flashcard_generation", R"({"documentId":"d","destinationDeckId":7})",
            "invalid type: integer `7`, expected a string"),
      fails("run_document_flashcard_generation", R"({"documentId":"d","deckId":"k"})",
            "unknown field `deckId`, expected one of `documentId`, `generationInstructions`, `destinationDeckId`"),
      fails("run_document_flashcard_generation", R"(["d",null,null,null])",
            "invalid length 4, expected fewer elements in array"),
      decodes("stage_document_clip", "{" + tile + R"(,"pageWidth":612})",
              R"({"draftId":"a","documentId":"d","pageNumber":1,"pageWidth":612.0,"pageHeight":792.0,"x":0.0,"y":-3.0,"width":1.5,"height":2.0})"),
      fails("stage_document_clip", R"({"draftId":"a","documentId":"d","pageNumber":1.0})",
            "invalid type: floating point `1.0`, expected i64"),
      fails("stage_document_clip", R"({"draftId":"a","documentId":"d","pageNumber":1,"pageWidth":1,"pageHeight":1,"x":true})",
            "invalid type: boolean `true`, expected f64"),
      fails("stage_document_clip", R"({"draftId":"a","pageNumber":1,"pageWidth":1,"pageHeight":1,"x":0,"y":0,"width":1})",
            "missing field `documentId`"),
      fails("stage_document_clip", "{" + tile + R"(,"pageWidth":612,"rotation":90})",
            "unknown field `rotation`, expected one of `draftId`, `documentId`, `pageNumber`, `pageWidth`, "
            "`pageHeight`, `x`, `y`, `width`, `height`"),
      decodes("prepare_notebook_pdf", R"({"notebookId":"n","operationId":"o"})",
              R"({"notebookId":"n","operationId":"o","boards":"onePage"})"),
      decodes("prepare_notebook_pdf", R"({"notebookId":"n","operationId":"o","boards":{"split":"letter"}})",
              R"({"notebookId":"n","operationId":"o","boards":{"split":"letter"}})"),
      decodes("prepare_notebook_pdf", R"({"notebookId":"n","operationId":"o","boards":{"split":{"a4":null}}})",
              R"({"notebookId":"n","operationId":"o","boards":{"split":"a4"}})"),
      decodes("prepare_notebook_pdf", R"({"notebookId":"n","operationId":"o","boards":{"onePage":null}})",
              R"({"notebookId":"n","operationId":"o","boards":"onePage"})"),
      fails("prepare_notebook_pdf", R"({"notebookId":"n","operationId":"o","boards":{"split":"A4"}})",
            "unknown variant `A4`, expected one of `letter`, `a4`, `wide`"),
      fails("prepare_notebook_pdf", R"({"notebookId":"n","operationId":"o","boards":"split"})",
            "invalid type: unit variant, expected newtype variant"),
      fails("prepare_notebook_pdf", R"({"notebookId":"n","operationId":"o","boards":null})",
            "invalid type: unit value, expected string or map"),
      fails("prepare_notebook_pdf", R"({"notebookId":"n","operationId":"o","boards":{"onePage":null,"split":"a4"}})",
            "invalid value: map, expected map with a single key"),
      fails("prepare_notebook_pdf", R"({"notebookId":"n","operationId":"o","boards":"twoPages"})",
            "unknown variant `twoPages`, expected `onePage` or `split`"),
      decodes("read_practice_occlusion_image", "{" + target + R"(,"expectedRevision":-2,"maximumEdge":0})",
              R"({"target":{"sessionId":"s","cardId":"c","instanceId":"i"},"expectedRevision":-2,"maximumEdge":0})"),
      fails("read_practice_occlusion_image", "{" + target + R"(,"expectedRevision":1,"maximumEdge":-1})",
            "invalid value: integer `-1`, expected u32"),
      fails("read_practice_occlusion_image", "{" + target + R"(,"expectedRevision":1,"maximumEdge":4294967296})",
            "invalid value: integer `4294967296`, expected u32"),
      fails("read_practice_occlusion_image", R"({"target":"t","expectedRevision":1,"maximumEdge":1})",
            "invalid type: string \"t\", expected struct AttemptIdentityInput"),
      fails("read_practice_occlusion_image", R"({"target":{"sessionId":"s","cardId":"c"},"expectedRevision":1,"maximumEdge":1})",
            "missing field `instanceId`"),
      fails("read_practice_occlusion_image",
            R"({"target":{"sessionId":"s","cardId":"c","instanceId":"i","revision":1},"expectedRevision":1,"maximumEdge":1})",
            "unknown field `revision`, expected one of `sessionId`, `cardId`, `instanceId`"),
  });
}

TEST(InputRecords, FlashcardRunInstructionsAreBoundedBeforeTrimming) {
  const std::string at_limit(16'384, 'a');
  const std::string over_limit = " " + std::string(16'384, 'a');  // over the bound until trimmed
  const char* too_long = "Generation instructions must fit within 16 KiB of UTF-8 text. Shorten the instructions before "
                         "starting; they have not been truncated.";
  EXPECT_TRUE(decode("run_document_flashcard_generation", R"({"documentId":"d","generationInstructions":")" + at_limit + "\"}"));
  EXPECT_EQ(decode("run_document_flashcard_generation",
                   R"({"documentId":"d","generationInstructions":")" + over_limit + "\"}"),
            std::unexpected(too_long));
  EXPECT_EQ(decode("begin_study_target_bundle", R"({"operationId":"o","target":{"kind":"document","id":"x"},)"
                                                R"("generationInstructions":")" + over_limit + "\"}"),
            std::unexpected(too_long));
}

TEST(InputRecords, ImageSets) {
  const std::string amend = R"("operationId":"o","documentId":"d","expectedRevision":1,"expectedFilterRevision":2)";
  const std::string filters = amend + R"(,"includeInterface":false)";
  check_rows({
      decodes("inspect_image_set", R"({"stagedFileIds":[]})", R"({"stagedFileIds":[]})"),
      fails("inspect_image_set", "{}", "missing field `stagedFileIds`"),
      decodes("amend_image_set", "{" + amend + R"(,"members":[{"memberId":"m","quarterTurns":4}]})",
              R"({"operationId":"o","documentId":"d","expectedRevision":1,"expectedFilterRevision":2,)"
              R"("members":[{"memberId":"m","quarterTurns":4,"inclusion":null}],"append":[]})"),
      fails("amend_image_set", "{" + amend + R"(,"members":[],"append":null})",
            "invalid type: unit value, expected a sequence"),
      fails("amend_image_set", "{" + amend + R"(,"members":[{"memberId":"m","quarterTurns":256}]})",
            "invalid value: integer `256`, expected u8"),
      fails("import_image_set", R"({"operationId":"o","title":"t","members":[{"stagedFileId":"s","quarterTurns":-1}]})",
            "invalid value: integer `-1`, expected u8"),
      decodes("import_image_set",
              R"({"operationId":"o","title":"t","members":[{"stagedFileId":"s","quarterTurns":1,"inclusion":{"left":0,"top":0.5,"right":1,"bottom":-1}}]})",
              R"({"operationId":"o","title":"t","members":[{"stagedFileId":"s","quarterTurns":1,)"
              R"("inclusion":{"left":0.0,"top":0.5,"right":1.0,"bottom":-1.0}}]})"),
      fails("get_image_set_preview",
            R"({"documentId":"d","memberId":"m","expectedRevision":1,"viewport":{"left":0,"top":0,"right":1}})",
            "missing field `bottom`"),
      fails("get_image_set_preview",
            R"({"documentId":"d","memberId":"m","expectedRevision":1,"viewport":{"left":"0","top":0,"right":1,"bottom":1}})",
            "invalid type: string \"0\", expected f64"),
      decodes("set_image_set_filters", "{" + filters + R"(,"overrides":[{"regionId":"r"},{"regionId":"q","action":null}]})",
              R"({"operationId":"o","documentId":"d","expectedRevision":1,"expectedFilterRevision":2,"includeInterface":false,)"
              R"("overrides":[{"regionId":"r","action":null},{"regionId":"q","action":null}]})"),
      decodes("set_image_set_filters", "{" + filters + R"(,"overrides":[{"regionId":"r","action":"metadata"}]})"),
      fails("set_image_set_filters", "{" + filters + R"(,"overrides":[{"regionId":"r","action":"hide"}]})",
            "unknown variant `hide`, expected one of `include`, `exclude`, `metadata`"),
      decodes("prepare_image_set", R"({"documentId":"d"})", R"({"documentId":"d","retryUnreadable":false})"),
      fails("prepare_image_set", R"({"documentId":"d","retryUnreadable":null})",
            "invalid type: unit value, expected a boolean"),
      decodes("get_image_set", R"({"documentId":"d"})"),
  });
}

TEST(InputRecords, DeckCardsDeckMergeAndCollections) {
  const std::string merge = R"("operationId":"o","sourceDeckId":"s","destinationDeckId":"d","sourceRevision":1,"destinationRevision":1)";
  check_rows({
      decodes("list_deck_card_summaries", R"({"deckId":"d"})",
              R"({"deckId":"d","query":"","sort":"created_desc","limit":50,"offset":0})"),
      decodes("list_deck_card_summaries", R"(["d"])", R"({"deckId":"d","query":"","sort":"created_desc","limit":50,"offset":0})"),
      fails("list_deck_card_summaries", "{}", "missing field `deckId`"),
      fails("list_deck_card_summaries", R"({"deckId":"d","sort":null})", "invalid type: unit value, expected a string"),
      decodes("list_deck_card_summaries", R"({"deckId":"d","sort":"shuffled","limit":0,"offset":-4})",
              R"({"deckId":"d","query":"","sort":"shuffled","limit":0,"offset":-4})"),
      decodes("list_deck_card_summaries", R"({"deckId":"d","limit":1000})"),
      fails("list_deck_card_summaries", R"({"deckId":"d","limit":10.0})", "invalid type: floating point `10.0`, expected i64"),
      fails("merge_decks", "{" + merge + "}", "missing field `expectedSourceNoteCount`"),
      decodes("merge_decks", "{" + merge + R"(,"expectedSourceNoteCount":0,"expectedSourceCardCount":-1})"),
      decodes("resolve_document_source_selection", "{}", R"({"collectionIds":[],"documents":[],"exclusions":[]})"),
      decodes("resolve_document_source_selection",
              R"({"documents":[{"documentId":"d"}],"exclusions":[{"documentId":"e","ranges":[{"unitKind":"any","startUnit":9,"endUnit":2}]}]})",
              R"({"collectionIds":[],"documents":[{"documentId":"d","ranges":[]}],)"
              R"("exclusions":[{"documentId":"e","ranges":[{"unitKind":"any","startUnit":9,"endUnit":2}]}]})"),
      fails("resolve_document_source_selection", R"({"documents":[{"documentId":"d","ranges":null}]})",
            "invalid type: unit value, expected a sequence"),
      fails("resolve_document_source_selection", R"({"collectionIds":null})", "invalid type: unit value, expected a sequence"),
      fails("resolve_document_source_selection", R"({"collectionIds":["c",5]})", "invalid type: integer `5`, expected a string"),
      fails("create_document_collection", R"({"operationId":"o","expectedOrganizationRevision":1})", "missing field `name`"),
      fails("update_document_collection",
            R"({"operationId":"o","collectionId":"c","name":"n","revision":3.0,"expectedOrganizationRevision":1})",
            "invalid type: floating point `3.0`, expected i64"),
      fails("set_document_collection_ranges",
            R"({"operationId":"o","membershipId":"m","revision":1,"expectedOrganizationRevision":1})",
            "missing field `ranges`"),
      decodes("set_document_collection_ranges",
              R"({"operationId":"o","membershipId":"m","ranges":[],"revision":1,"expectedOrganizationRevision":1})"),
      fails("set_document_collection_ranges",
            R"({"operationId":"o","membershipId":"m","ranges":[{"unitKind":"page","startUnit":1}],"revision":1,"expectedOrganizationRevision":1})",
            "missing field `endUnit`"),
      decodes("add_document_collection_membership",
              R"({"operationId":"o","collectionId":"c","documentId":"d","expectedOrganizationRevision":1})"),
      fails("remove_document_collection_membership", R"({"operationId":"o","membershipId":"m","revision":1})",
            "missing field `expectedOrganizationRevision`"),
  });
}

TEST(InputRecords, DeviceSync) {
  const std::string selection = R"("flashcards":true,"documents":false,"studyGuides":true,"apiSettings":false)";
  check_rows({
      decodes("start_device_pairing", "{}",
              R"({"transport":null,"hostOverride":null,"includeApiSettings":null,"selection":null,"expiresInSeconds":null})"),
      decodes("start_device_pairing", R"({"transport":"local-network","selection":{)" + selection + R"(,"apiCredentials":true}})",
              R"({"transport":"local-network","hostOverride":null,"includeApiSettings":null,"selection":{"flashcards":true,)"
              R"("documents":false,"studyGuides":true,"notes":false,"lessons":false,"apiSettings":false,"apiCredentials":true},)"
              R"("expiresInSeconds":null})"),
      fails("start_device_pairing", R"({"selection":{)" + selection + "}}", "missing field `apiCredentials`"),
      fails("start_device_pairing", R"({"selection":{)" + selection + R"(,"apiCredentials":true,"notes":null}})",
            "invalid type: unit value, expected a boolean"),
      fails("start_device_pairing", R"({"selection":[true,true,true]})",
            "invalid length 5, expected struct SyncSelection with 7 elements"),
      fails("start_device_pairing", R"({"selection":[true,true,true,true,true]})",
            "invalid length 5, expected struct SyncSelection with 7 elements"),
      fails("start_device_pairing", R"({"selection":[true,true,true,true,true,true]})",
            "invalid length 6, expected struct SyncSelection with 7 elements"),
      fails("start_device_pairing", R"({"selection":[true,true,true,true,true,true,true,true]})",
            "invalid length 8, expected fewer elements in array"),
      decodes("start_device_pairing", R"({"transport":null,"expiresInSeconds":-1,"selection":[true,true,true,true,true,true,true]})"),
      fails("start_device_pairing", R"({"transport":"Usb"})", "unknown variant `Usb`, expected `local-network` or `usb`"),
      fails("start_device_pairing", R"({"transport":"local_network"})",
            "unknown variant `local_network`, expected `local-network` or `usb`"),
      fails("start_device_pairing", R"({"expiresInSeconds":600.5})", "invalid type: floating point `600.5`, expected i64"),
      fails("start_device_pairing", R"({"port":1})",
            "unknown field `port`, expected one of `transport`, `hostOverride`, `includeApiSettings`, `selection`, "
            "`expiresInSeconds`"),
      decodes("resolve_device_sync_conflict", R"({"conflictId":"c","resolution":"","mergedPayloadJson":"{not json"})",
              R"({"conflictId":"c","resolution":"","mergedPayloadJson":"{not json"})"),
      fails("remove_device_sync_peer", "{}", "missing field `peerId`"),
      decodes("update_device_sync_name", R"(["Desk"])", R"({"displayName":"Desk"})"),
      fails("cancel_device_sync_session", "{}", "missing field `sessionId`"),
  });
}

TEST(InputRecords, WebviewDiagnostics) {
  const std::string event = R"("level":"fatal","target":"ui","event":"e","message":"m")";
  check_rows({
      decodes("record_webview_diagnostic_batch", R"({"events":[]})", R"({"events":[]})"),
      decodes("record_webview_diagnostic_batch", "{\"events\":[{" + event + "}]}",
              R"({"events":[{"level":"fatal","target":"ui","event":"e","message":"m","stack":null,"fields":null}]})"),
      decodes("record_webview_diagnostic_batch", "{\"events\":[{" + event + R"(,"stack":null,"fields":5}]})",
              R"({"events":[{"level":"fatal","target":"ui","event":"e","message":"m","stack":null,"fields":5}]})"),
      decodes("record_webview_diagnostic_batch", "{\"events\":[{" + event + R"(,"fields":"text"}]})"),
      fails("record_webview_diagnostic_batch", R"({"events":[{"level":"info","event":"e","message":"m"}]})",
            "missing field `target`"),
      fails("record_webview_diagnostic_batch", "{\"events\":[{" + event + R"(,"code":1}]})",
            "unknown field `code`, expected one of `level`, `target`, `event`, `message`, `stack`, `fields`"),
      fails("record_webview_diagnostic", R"({"event":"e"})", "missing field `message`"),
      decodes("record_webview_diagnostic", R"(["e","m"])", R"({"event":"e","message":"m","stack":null})"),
  });
  EXPECT_EQ(wired().status_of("record_webview_diagnostic"), CommandStatus::implemented);
  EXPECT_EQ(wired().status_of("record_webview_diagnostic_batch"), CommandStatus::implemented);
}

TEST(InputRecords, PracticeSessions) {
  check_rows({
      decodes("get_practice_workload", "{}", R"({"subjectIds":[],"deckIds":[],"tagIds":[]})"),
      fails("get_practice_workload", R"({"subjectIds":null})", "invalid type: unit value, expected a sequence"),
      fails("get_practice_workload", R"({"notes":[]})",
            "unknown field `notes`, expected one of `subjectIds`, `deckIds`, `tagIds`"),
      decodes("start_selected_practice", R"({"operationId":"o","shuffle":true,"mode":"anything"})",
              R"({"operationId":"o","subjectIds":[],"deckIds":[],"tagIds":[],"shuffle":true,"mode":"anything"})"),
      fails("start_selected_practice", R"({"shuffle":true})", "missing field `operationId`"),
      fails("start_card_practice", "{}", "missing field `operationId`"),
      fails("start_card_practice", R"({"operationId":"o","cardIds":["a",5],"shuffle":false})",
            "invalid type: integer `5`, expected a string"),
      fails("start_card_practice", R"({"operationId":"o","cardIds":[],"shuffle":1})",
            "invalid type: integer `1`, expected a boolean"),
      decodes("get_practice_card_window", R"({"sessionId":"s","startPosition":-1,"limit":0})"),
      fails("get_practice_card_window", R"({"sessionId":"s","startPosition":2.5,"limit":1})",
            "invalid type: floating point `2.5`, expected i64"),
      decodes("refresh_practice_after_card_edit", R"({"sessionId":"s","noteId":"n","startPosition":0})"),
      fails("resume_practice_session", "{}", "missing field `sessionId`"),
  });
}

TEST(InputRecords, DocumentLibraryAnnotationsAndShares) {
  check_rows({
      fails("delete_document", "{}", "missing field `documentId`"),
      fails("delete_document", R"({"documentId":"d"})", "missing field `revision`"),
      fails("rename_document", R"({"documentId":"d","revision":3.0,"title":"t"})",
            "invalid type: floating point `3.0`, expected i64"),
      decodes("rename_document", R"({"documentId":"d","revision":3,"title":" "})",
              R"({"documentId":"d","revision":3,"title":" "})"),
      decodes("start_document_preparation", R"({"documentId":"d"})"),
      decodes("import_document", R"({"stagedFileId":"s"})", R"({"stagedFileId":"s","useImages":null})"),
      decodes("import_document", R"({"stagedFileId":"s","useImages":null})", R"({"stagedFileId":"s","useImages":null})"),
      fails("import_document", R"({"stagedFileId":"s","useImages":"yes"})",
            "invalid type: string \"yes\", expected a boolean"),
      fails("get_document_annotations", R"({"documentId":"d","page":1})", "unknown field `page`, expected `documentId`"),
      fails("apply_document_annotation_changes", R"({"documentId":"d"})", "missing field `changes`"),
      fails("apply_document_annotation_changes", R"({"documentId":"d","changes":null})",
            "invalid type: unit value, expected a sequence"),
      fails("apply_document_annotation_changes", R"({"documentId":"d","changes":[],"revision":1})",
            "unknown field `revision`, expected `documentId` or `changes`"),
      decodes("apply_document_annotation_changes", R"({"documentId":"d","changes":[{"op":"delete","id":"a"}]})",
              R"({"documentId":"d","changes":[{"op":"delete","id":"a"}]})"),
      fails("dismiss_incoming_share", R"({"token":"t","documentId":"d"})", "unknown field `documentId`, expected `token`"),
      decodes("link_card_note_to_annotation", R"({"noteId":"n","annotationId":"a"})"),
  });
}

TEST(InputRecords, StudyGuideLibraryReadingAndOverlays) {
  const char* overlay_kinds =
      "unknown variant `note`, expected one of `guide_note`, `topic_note`, `title_override`, `body_override`, `highlight`";
  check_rows({
      decodes("list_study_guide_page", "{}",
              R"({"query":"","sort":"recent","offset":0,"limit":40,"subject":{"kind":"all"}})"),
      fails("list_study_guide_page", R"({"sort":"Recent"})",
            "unknown variant `Recent`, expected one of `recent`, `oldest`, `title_asc`, `title_desc`"),
      decodes("list_study_guide_page", R"({"sort":{"oldest":null}})",
              R"({"query":"","sort":"oldest","offset":0,"limit":40,"subject":{"kind":"all"}})"),
      fails("list_study_guide_page", R"({"sort":{"oldest":1}})", "invalid type: integer `1`, expected unit"),
      fails("list_study_guide_page", R"({"sort":{"Oldest":1}})",
            "unknown variant `Oldest`, expected one of `recent`, `oldest`, `title_asc`, `title_desc`"),
      fails("list_study_guide_page", R"({"limit":null})", "invalid type: unit value, expected i64"),
      fails("list_study_guide_page", R"({"query":null})", "invalid type: unit value, expected a string"),
      decodes("list_study_guide_page", R"({"subject":{"kind":"subject","subjectId":"s","extra":1}})",
              R"({"query":"","sort":"recent","offset":0,"limit":40,"subject":{"kind":"subject","subjectId":"s"}})"),
      decodes("list_study_guide_page", R"({"subject":{"extra":[1],"kind":"none"}})",
              R"({"query":"","sort":"recent","offset":0,"limit":40,"subject":{"kind":"none"}})"),
      fails("list_study_guide_page", R"({"subject":{"kind":"subject"}})", "missing field `subjectId`"),
      fails("list_study_guide_page", R"({"subject":{"subjectId":"s"}})", "missing field `kind`"),
      fails("list_study_guide_page", R"({"subject":{"kind":"All"}})",
            "unknown variant `All`, expected one of `all`, `subject`, `none`"),
      fails("list_study_guide_page", R"({"subject":null})",
            "invalid type: unit value, expected internally tagged enum StudyGuideSubjectFilter"),
      fails("list_study_guide_page", R"({"subject":["subject"]})",
            "invalid length 0, expected struct variant StudyGuideSubjectFilter::Subject with 1 element"),
      fails("list_study_guide_page", R"({"page":1})",
            "unknown field `page`, expected one of `query`, `sort`, `offset`, `limit`, `subject`"),
      decodes("get_document_study_guide", R"({"documentId":"d"})"),
      fails("get_document_study_guide_reading", R"({"documentId":"d","x":1})", "unknown field `x`, expected `documentId`"),
      fails("open_document_study_guide_section", R"({"documentId":"d","guideId":"g"})", "missing field `topicId`"),
      fails("set_document_study_guide_section_read", R"({"documentId":"d","guideId":"g","topicId":"t"})",
            "missing field `read`"),
      fails("set_document_study_guide_section_read", R"({"documentId":"d","guideId":"g","topicId":"t","read":1})",
            "invalid type: integer `1`, expected a boolean"),
      fails("delete_document_study_guide",
            R"({"documentId":"d","guideId":"g","expectedRevision":null,"operationId":"o"})",
            "invalid type: unit value, expected i64"),
      decodes("save_document_study_guide_overlay",
              R"({"documentId":"d","overlayKind":"highlight","richDoc":null,"plainText":""})",
              R"({"overlayId":null,"documentId":"d","guideId":null,"topicId":null,"overlayKind":"highlight",)"
              R"("baseContentHash":null,"richDoc":null,"plainText":"","expectedRevision":null})"),
      fails("save_document_study_guide_overlay", R"({"documentId":"d","overlayKind":"note","richDoc":{},"plainText":""})",
            overlay_kinds),
      fails("save_document_study_guide_overlay", R"({"plainText":""})", "missing field `documentId`"),
      fails("save_document_study_guide_overlay", R"({"documentId":"d","overlayKind":"guide_note","plainText":""})",
            "missing field `richDoc`"),
      decodes("discard_document_study_guide_overlay", R"({"overlayId":"o","revision":2})"),
      decodes("get_collection_study_guide", R"({"collectionId":"c"})"),
      decodes("save_collection_study_guide_overlay",
              R"({"collectionId":"c","guideId":"g","overlayKind":"topic_note","richDoc":{"doc":[1]},"plainText":"p"})",
              R"({"overlayId":null,"collectionId":"c","guideId":"g","blockKey":null,"overlayKind":"topic_note",)"
              R"("baseContentHash":null,"richDoc":{"doc":[1]},"plainText":"p","expectedRevision":null})"),
      fails("save_collection_study_guide_overlay", R"({"collectionId":"c","guideId":"g","overlayKind":"topic_note","plainText":"p"})",
            "missing field `richDoc`"),
      fails("save_collection_study_guide_overlay",
            R"({"collectionId":"c","guideId":"g","overlayKind":"note","richDoc":null,"plainText":""})", overlay_kinds),
      fails("save_collection_study_guide_overlay",
            R"({"collectionId":"c","guideId":"g","overlayKind":"highlight","richDoc":null,"plainText":"","expectedRevision":3.5})",
            "invalid type: floating point `3.5`, expected i64"),
  });
}

TEST(InputRecords, StudyGuidePdfCanvasAndTopicCards) {
  check_rows({
      decodes("prepare_document_study_guide_pdf", R"({"documentId":"d","operationId":"o"})",
              R"({"documentId":"d","operationId":"o","includeAnnotations":false,"theme":"navy"})"),
      fails("prepare_document_study_guide_pdf", R"({"documentId":"d","operationId":"o","theme":"Slate"})",
            "unknown variant `Slate`, expected one of `navy`, `sage`, `slate`, `plum`"),
      fails("prepare_document_study_guide_pdf", R"({"documentId":"d","operationId":"o","theme":null})",
            "invalid type: unit value, expected string or map"),
      fails("prepare_document_study_guide_pdf", R"({"documentId":"d","operationId":"o","theme":{"sage":2}})",
            "invalid type: integer `2`, expected unit"),
      fails("prepare_document_study_guide_pdf", R"({"documentId":"d","operationId":"o","includeAnnotations":null})",
            "invalid type: unit value, expected a boolean"),
      fails("prepare_collection_study_guide_pdf", R"({"documentId":"d","operationId":"o"})",
            "unknown field `documentId`, expected one of `collectionId`, `operationId`, `includeAnnotations`, `theme`"),
      decodes("prepare_collection_study_guide_pdf", R"({"collectionId":"c","operationId":"o","theme":{"plum":null}})",
              R"({"collectionId":"c","operationId":"o","includeAnnotations":false,"theme":"plum"})"),
      decodes("get_document_study_guide_canvas", R"({"documentId":"d"})", R"({"documentId":"d","theme":"navy"})"),
      fails("open_document_study_guide_pdf", R"({"documentId":"d","size":1})",
            "unknown field `size`, expected `documentId` or `theme`"),
      fails("get_document_topic_card_ids", R"({"documentId":"d"})", "missing field `topicIds`"),
      decodes("get_document_topic_card_ids", R"({"documentId":"d","topicIds":[]})"),
      decodes("get_document_topic_card_projection", R"({"documentId":"d","topicId":"t"})"),
  });
}

TEST(InputRecords, DecksDeckFoldersAndLessons) {
  check_rows({
      decodes("create_deck", R"({"name":""})", R"({"name":"","description":null})"),
      decodes("create_deck", R"({"name":"n","description":null})", R"({"name":"n","description":null})"),
      fails("create_deck", R"({"description":"d"})", "missing field `name`"),
      fails("update_deck", R"({"deckId":"d","name":"n","description":"x"})", "missing field `revision`"),
      fails("update_deck", R"({"deckId":"d","name":"n","revision":1,"archived":true})",
            "unknown field `archived`, expected one of `deckId`, `name`, `description`, `revision`"),
      fails("set_deck_archived", R"({"deckId":"d","revision":1,"archived":"yes"})",
            "invalid type: string \"yes\", expected a boolean"),
      decodes("get_lesson", R"({"lessonId":"l","revisionNumber":null})", R"({"lessonId":"l","revisionNumber":null})"),
      fails("get_lesson_lecture", R"({"lessonId":"l","revisionNumber":true})", "invalid type: boolean `true`, expected i64"),
      fails("save_lesson_progress", R"({"lessonId":"l","revisionNumber":null,"currentStep":1,"finished":false})",
            "invalid type: unit value, expected i64"),
      fails("save_lesson_progress", R"({"lessonId":"l"})", "missing field `revisionNumber`"),
      fails("list_subject_lessons", R"({"subjectIds":["s"]})", "unknown field `subjectIds`, expected `subjectId`"),
      fails("create_deck_folder", R"({"name":"n"})", "missing field `expectedOrganizationRevision`"),
      decodes("move_deck_in_library", R"({"deckId":"d","targetFolderId":null,"targetIndex":-1,"expectedOrganizationRevision":1})",
              R"({"deckId":"d","targetFolderId":null,"targetIndex":-1,"expectedOrganizationRevision":1})"),
      decodes("move_deck_in_library", R"({"deckId":"d","targetIndex":-1,"expectedOrganizationRevision":1})",
              R"({"deckId":"d","targetFolderId":null,"targetIndex":-1,"expectedOrganizationRevision":1})"),
      fails("delete_deck_folder", R"({"folderId":"f","revision":1,"expectedOrganizationRevision":1,"name":"n"})",
            "unknown field `name`, expected one of `folderId`, `revision`, `expectedOrganizationRevision`"),
      fails("update_deck_folder", R"({"folderId":"f","name":"n","revision":2.0,"expectedOrganizationRevision":1})",
            "invalid type: floating point `2.0`, expected i64"),
      decodes("move_deck_folder", R"({"folderId":"f","targetIndex":-3,"expectedOrganizationRevision":0})"),
  });
}

TEST(InputRecords, MaterialInkAndStudyTargetBundles) {
  const std::string target = R"("operationId":"o","target":{"kind":"document","id":"x"})";
  check_rows({
      decodes("get_material_ink", R"({"material":["studyGuide","d"]})", R"({"material":{"kind":"studyGuide","documentId":"d"}})"),
      fails("get_material_ink", R"({"material":{"kind":"lesson","documentId":"d"}})",
            "unknown field `documentId`, expected `lessonId`"),
      fails("get_material_ink", R"({"material":{"kind":"lesson"}})", "missing field `lessonId`"),
      fails("get_material_ink", R"({"material":{"kind":"guide","documentId":"d"}})",
            "unknown variant `guide`, expected `lesson` or `studyGuide`"),
      fails("get_material_ink", R"({"material":{"lessonId":"l"}})", "missing field `kind`"),
      decodes("apply_material_ink_changes", R"({"material":{"kind":"lesson","lessonId":"l"},"changes":[]})",
              R"({"material":{"kind":"lesson","lessonId":"l"},"changes":[]})"),
      fails("apply_material_ink_changes", R"({"material":{"kind":"lesson","lessonId":"l"}})", "missing field `changes`"),
      fails("apply_material_ink_changes", R"({"material":{"kind":"lesson","lessonId":"a"},"changes":[{"op":"Put"}]})",
            "unknown variant `Put`, expected `put` or `delete`"),
      decodes("begin_study_target_bundle", "{" + target + "}",
              R"({"operationId":"o","target":{"kind":"document","id":"x"},"generationInstructions":null,)"
              R"("outputPolicy":{"flashcards":true,"studyGuide":true},"recreateArtifacts":[]})"),
      decodes("begin_study_target_bundle",
              "{" + target + R"(,"generationInstructions":" \n ","outputPolicy":{"flashcards":false},"recreateArtifacts":["study_guide","study_guide"]})",
              R"({"operationId":"o","target":{"kind":"document","id":"x"},"generationInstructions":null,)"
              R"("outputPolicy":{"flashcards":false,"studyGuide":true},"recreateArtifacts":["study_guide","study_guide"]})"),
      fails("begin_study_target_bundle", R"({"operationId":"o","target":{"kind":"deck","id":"x"}})",
            "unknown variant `deck`, expected `document` or `collection`"),
      fails("begin_study_target_bundle", "{" + target + R"(,"outputPolicy":null})",
            "invalid type: unit value, expected struct StudyTargetOutputPolicy"),
      fails("begin_study_target_bundle", "{" + target + R"(,"outputPolicy":{"studyGuide":null}})",
            "invalid type: unit value, expected a boolean"),
      fails("begin_study_target_bundle", "{" + target + R"(,"recreateArtifacts":null})",
            "invalid type: unit value, expected a sequence"),
      fails("begin_study_target_bundle", "{" + target + R"(,"recreateArtifacts":["studyGuide"]})",
            "unknown variant `studyGuide`, expected `flashcards` or `study_guide`"),
      decodes("get_study_target_bundle", R"({"target":{"kind":"collection","id":"c"}})",
              R"({"target":{"kind":"collection","id":"c"}})"),
      fails("get_study_target_bundle", R"({"target":{"kind":"collection","id":"c","name":"n"}})",
            "unknown field `name`, expected `kind` or `id`"),
  });
}

TEST(InputRecords, CardMarksFiguresCardDeletionAndScheduleActions) {
  const std::string action = R"("mutationId":"m","cardIds":[],"action":"a")";
  check_rows({
      decodes("apply_schedule_action", "{" + action + R"(,"rescheduleIntent":null})",
              R"({"mutationId":"m","cardIds":[],"action":"a","rescheduleIntent":null,"sessionId":null})"),
      decodes("apply_schedule_action", "{" + action + R"(,"rescheduleIntent":{"kind":"tomorrow","days":3}})",
              R"({"mutationId":"m","cardIds":[],"action":"a","rescheduleIntent":{"kind":"tomorrow"},"sessionId":null})"),
      decodes("apply_schedule_action", "{" + action + R"(,"rescheduleIntent":{"when":{},"kind":"due_now"}})"),
      decodes("apply_schedule_action", "{" + action + R"(,"rescheduleIntent":{"kind":"calendar_days","days":-3}})",
              R"({"mutationId":"m","cardIds":[],"action":"a","rescheduleIntent":{"kind":"calendar_days","days":-3},"sessionId":null})"),
      fails("apply_schedule_action", "{" + action + R"(,"rescheduleIntent":{"kind":"calendar_days"}})", "missing field `days`"),
      fails("apply_schedule_action", "{" + action + R"(,"rescheduleIntent":{"kind":"calendar_days","days":3,"date":"d"}})",
            "unknown field `date`, expected `days`"),
      fails("apply_schedule_action", "{" + action + R"(,"rescheduleIntent":{"kind":"calendar_date","date":"d","days":3}})",
            "unknown field `days`, expected `date`"),
      fails("apply_schedule_action", "{" + action + R"(,"rescheduleIntent":{"kind":"calendar_days","days":3.0}})",
            "invalid type: floating point `3.0`, expected i64"),
      fails("apply_schedule_action", "{" + action + R"(,"rescheduleIntent":["calendar_date"]})",
            "invalid length 0, expected struct variant RescheduleIntent::CalendarDate with 1 element"),
      fails("apply_schedule_action", "{" + action + R"(,"rescheduleIntent":{"kind":"later"}})",
            "unknown variant `later`, expected one of `due_now`, `tomorrow`, `calendar_days`, `calendar_date`"),
      fails("apply_schedule_action", "{" + action + R"(,"rescheduleIntent":{"days":1}})", "missing field `kind`"),
      fails("apply_schedule_action", "{" + action + R"(,"rescheduleIntent":7})",
            "invalid type: integer `7`, expected internally tagged enum RescheduleIntent"),
      fails("apply_schedule_action", R"({"mutationId":"m"})", "missing field `cardIds`"),
      decodes("delete_cards", R"({"noteIds":[]})", R"({"noteIds":[]})"),
      fails("delete_cards", R"({"noteIds":"n"})", "invalid type: string \"n\", expected a sequence"),
      fails("set_document_figure_hidden", R"({"documentId":"d","figureId":"f","hidden":"true"})",
            "invalid type: string \"true\", expected a boolean"),
      decodes("set_document_figures_use_images", R"({"documentId":"d","useImages":false})"),
      decodes("get_document_figures", R"({"documentId":"d"})"),
      decodes("get_card_mark_source", R"(["n"])", R"({"noteId":"n"})"),
      decodes("get_document_marked_cards", R"({"documentId":"d"})"),
  });
}

// Every command of these groups, with the record its failure texts name. Each is wired with
// its record and is no longer answered by the interim arm.
TEST(InputRecords, EveryCommandIsWiredToItsRecord) {
  const struct {
    const char* command;
    const char* record;
  } rows[] = {
      {"join_device_pairing", "JoinDevicePairingInput"},
      {"import_media", "ImportMediaInput"},
      {"read_media_asset", "ReadMediaAssetInput"},
      {"transcribe_speech", "TranscribeSpeechInput"},
      {"install_device_voice", "InstallDeviceVoiceInput"},
      {"stream_select_and_stage_external_import", "StageExternalImportInput"},
      {"stream_select_and_stage_external_imports", "StageExternalImportInput"},
      {"share_prepared_export", "PublishPreparedExportInput"},
      {"stream_publish_prepared_export", "PublishPreparedExportInput"},
      {"prepare_library_backup_async", "PrepareLibraryBackupInput"},
      {"stage_image_collection_file", "StageImageFileInput"},
      {"stage_image_collection_file_chunk", "StageImageFileChunkInput"},
      {"import_deck", "ImportDeckInput"},
      {"find_document_figures", "DocumentFiguresInput"},
      {"read_document_figures", "DocumentFiguresInput"},
      {"generate_document_study_guide", "GenerateDocumentStudyGuideInput"},
      {"read_document_source_asset", "ReadDocumentSourceAssetInput"},
      {"render_document_page_tile", "RenderDocumentPageTileInput"},
      {"prepare_annotated_pdf", "PrepareAnnotatedPdfInput"},
      {"get_document_page_text", "GetDocumentPageTextInput"},
      {"prepare_occlusion_image", "ImportImageInput"},
      {"preview_occlusion_image", "PreviewOcclusionInput"},
      {"write_subject_course", "WriteSubjectCourseInput"},
      {"update_lesson_from_sources", "UpdateLessonInput"},
      {"write_podcast", "WritePodcastInput"},
      {"narrate_podcast_turn", "NarratePodcastTurnInput"},
      {"write_lesson_lecture_script", "WriteLectureScriptInput"},
      {"narrate_lecture_part", "NarrateLecturePartInput"},
      {"narrate_lesson_step", "NarrateLessonStepInput"},
      {"try_speech_voice", "TrySpeechVoiceInput"},
      {"run_document_flashcard_generation", "RetryPdfGenerationInput"},
      {"stage_document_clip", "StageDocumentClipInput"},
      {"prepare_notebook_pdf", "PrepareNotebookPdfInput"},
      {"read_practice_occlusion_image", "OcclusionImageInput"},
      {"inspect_image_set", "InspectImageSetInput"},
      {"import_image_set", "ImportImageSetInput"},
      {"get_image_set", "ImageSetInput"},
      {"get_image_set_preview", "ImagePreviewInput"},
      {"set_image_set_filters", "SetImageFiltersInput"},
      {"amend_image_set", "AmendImageSetInput"},
      {"prepare_image_set", "PrepareImageSetInput"},
      {"list_deck_card_summaries", "DeckCardSummaryQuery"},
      {"merge_decks", "MergeDecksInput"},
      {"create_document_collection", "CreateDocumentCollectionInput"},
      {"update_document_collection", "UpdateDocumentCollectionInput"},
      {"delete_document_collection", "DeleteDocumentCollectionInput"},
      {"add_document_collection_membership", "AddDocumentCollectionMembershipInput"},
      {"move_document_collection_membership", "MoveDocumentCollectionMembershipInput"},
      {"remove_document_collection_membership", "RemoveDocumentCollectionMembershipInput"},
      {"set_document_collection_ranges", "SetDocumentCollectionRangesInput"},
      {"resolve_document_source_selection", "SourceSelectionInput"},
      {"resolve_device_sync_conflict", "ResolveDeviceSyncConflictInput"},
      {"remove_device_sync_peer", "RemoveDeviceSyncPeerInput"},
      {"update_device_sync_name", "UpdateDeviceSyncNameInput"},
      {"cancel_device_sync_session", "CancelDeviceSyncSessionInput"},
      {"start_device_pairing", "StartDevicePairingInput"},
      {"record_webview_diagnostic", "WebviewDiagnosticInput"},
      {"record_webview_diagnostic_batch", "WebviewDiagnosticBatchInput"},
      {"get_practice_workload", "PracticeWorkloadInput"},
      {"start_card_practice", "StartCardPracticeInput"},
      {"get_practice_card_window", "PracticeCardWindowInput"},
      {"refresh_practice_after_card_edit", "RefreshPracticeAfterCardEditInput"},
      {"start_selected_practice", "StartPracticeInput"},
      {"delete_document", "DeleteDocumentInput"},
      {"rename_document", "RenameDocumentInput"},
      {"start_document_preparation", "PrepareDocumentInput"},
      {"get_document_annotations", "GetDocumentAnnotationsInput"},
      {"apply_document_annotation_changes", "ApplyDocumentAnnotationChangesInput"},
      {"dismiss_incoming_share", "IncomingShareInput"},
      {"list_study_guide_page", "ListStudyGuidesInput"},
      {"get_document_study_guide", "GetDocumentStudyGuideInput"},
      {"get_document_learning_plan", "GetDocumentStudyGuideInput"},
      {"get_document_study_guide_reading", "GetDocumentStudyGuideReadingInput"},
      {"open_document_study_guide_section", "OpenDocumentStudyGuideSectionInput"},
      {"set_document_study_guide_section_read", "SetDocumentStudyGuideSectionReadInput"},
      {"delete_document_study_guide", "DeleteDocumentStudyGuideInput"},
      {"save_document_study_guide_overlay", "SaveStudyGuideOverlayInput"},
      {"discard_document_study_guide_overlay", "DiscardStudyGuideOverlayInput"},
      {"prepare_document_study_guide_pdf", "PrepareStudyGuidePdfInput"},
      {"prepare_collection_study_guide_pdf", "PrepareCollectionStudyGuidePdfInput"},
      {"get_document_study_guide_canvas", "GetStudyGuideCanvasInput"},
      {"open_document_study_guide_pdf", "GetStudyGuideCanvasInput"},
      {"get_document_topic_card_ids", "GetTopicCardsInput"},
      {"get_document_topic_card_projection", "GetTopicCardProjectionInput"},
      {"create_deck", "CreateDeckInput"},
      {"set_deck_archived", "SetDeckArchivedInput"},
      {"update_deck", "UpdateDeckInput"},
      {"list_subject_lessons", "ListSubjectLessonsInput"},
      {"save_lesson_progress", "SaveLessonProgressInput"},
      {"get_lesson", "GetLessonInput"},
      {"get_lesson_lecture", "GetLessonInput"},
      {"create_deck_folder", "CreateDeckFolderInput"},
      {"update_deck_folder", "UpdateDeckFolderInput"},
      {"delete_deck_folder", "DeleteDeckFolderInput"},
      {"move_deck_folder", "MoveDeckFolderInput"},
      {"move_deck_in_library", "MoveDeckInLibraryInput"},
      {"get_material_ink", "GetMaterialInkInput"},
      {"apply_material_ink_changes", "ApplyMaterialInkChangesInput"},
      {"import_document", "ImportDocumentInput"},
      {"resume_practice_session", "ResumePracticeSessionInput"},
      {"begin_study_target_bundle", "BeginStudyTargetBundleInput"},
      {"get_study_target_bundle", "GetStudyTargetBundleInput"},
      {"get_collection_study_guide", "GetCollectionStudyGuideInput"},
      {"save_collection_study_guide_overlay", "SaveCollectionStudyGuideOverlayInput"},
      {"link_card_note_to_annotation", "LinkCardNoteToAnnotationInput"},
      {"get_card_mark_source", "GetCardMarkSourceInput"},
      {"get_document_marked_cards", "GetDocumentMarkedCardsInput"},
      {"get_document_figures", "DocumentFiguresInput"},
      {"set_document_figure_hidden", "SetDocumentFigureHiddenInput"},
      {"set_document_figures_use_images", "SetDocumentFiguresUseImagesInput"},
      {"delete_cards", "DeleteCardsInput"},
      {"apply_schedule_action", "ScheduleActionInput"},
  };
  EXPECT_EQ(std::size(rows), 112u);
  for (const auto& row : rows) {
    const auto status = wired().status_of(row.command);
    EXPECT_TRUE(status == CommandStatus::decode_only || status == CommandStatus::implemented) << row.command;
    EXPECT_EQ(decode(row.command, "true"),
              std::unexpected("invalid type: boolean `true`, expected struct " + std::string(row.record)))
        << row.command;
  }
}

}  // namespace
}  // namespace tamrel
