// The decoding rules of command inputs, as one table over the records that use them: each
// message form, the order in which problems are reported, presence classes, the positional
// form, enumerations and internally tagged records, and the edge cases of the change lists,
// the AI generation and tutor inputs, the semantic scope and the editor drafts. A row gives
// JSON text and either the decoding message or the record as it encodes after decoding.
#include <gtest/gtest.h>

#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "ai/document_intelligence/reasoning_capabilities.h"
#include "ai/profiles/embedding_profile_input.h"
#include "authoring/mark_question_input.h"
#include "base/json/json.h"
#include "collections/ink_change.h"
#include "document_annotations/annotation_change.h"
#include "document_generation/generation_instructions.h"
#include "editor_drafts/editor_draft_inputs.h"
#include "knowledge/semantic_inputs.h"
#include "notebooks/notebook_item_change.h"
#include "study_materials/collection_overlays.h"
#include "study_materials/study_target_inputs.h"
#include "tutor/tutor_inputs.h"

namespace tamrel {
namespace {

using Outcome = std::expected<std::string, std::string>;  // encoded record, or the message
using Decoder = Outcome (*)(std::string_view);

template <class T>
Outcome decode_as(std::string_view text) {
  auto parsed = json::parse(text);
  if (!parsed) return std::unexpected("unparsable test input: " + parsed.error().message());
  auto decoded = json::decode<T>(*parsed, json::command_input_rules);
  if (!decoded) return std::unexpected(decoded.error().message());
  return json::encode(*decoded);
}

struct Row {
  Decoder decode;
  const char* input;
  const char* message;  // the decoding message; nullptr when the row decodes
  const char* encoded;  // the decoded record's encoding, when it decodes ("" = not compared)
};

Row fails(Decoder decode, const char* input, const char* message) { return {decode, input, message, nullptr}; }
Row decodes(Decoder decode, const char* input, const char* encoded = "") { return {decode, input, nullptr, encoded}; }

void check_rows(const std::vector<Row>& rows) {
  for (const Row& row : rows) {
    const Outcome outcome = row.decode(row.input);
    if (row.message != nullptr) {
      EXPECT_EQ(outcome ? "decoded as " + *outcome : outcome.error(), row.message) << row.input;
    } else if (!outcome) {
      ADD_FAILURE() << row.input << " failed: " << outcome.error();
    } else if (*row.encoded != '\0') {
      EXPECT_EQ(*outcome, row.encoded) << row.input;
    }
  }
}

constexpr const char* kTurnKeys =
    "`operationId`, `conversationId`, `expectedRevision`, `mode`, `text`, `focus`, `profileId`, "
    "`includeConversations`, `questionId`, `replacesTurnId`, `afterQuestionId`, `choice`, `attachments`";

std::string turn_keys_message(std::string_view key) {
  return "unknown field `" + std::string(key) + "`, expected one of " + kTurnKeys;
}

TEST(InputDecodingRules, MessageFormsAndOrderOfChecks) {
  const Decoder turn = &decode_as<TutorTurnInput>;
  const Decoder speak = &decode_as<SpeakTutorReplyInput>;
  const Decoder save = &decode_as<SaveEditorDraftInput>;
  const Decoder compose = &decode_as<ComposeStudyTargetBundleInput>;
  const Decoder synthesis = &decode_as<knowledge::PrepareCollectionSynthesisInput>;
  const Decoder notes = &decode_as<WriteSourceNotesInput>;
  const std::string temperature = turn_keys_message("temperature");
  const std::string extra = turn_keys_message("extra");
  check_rows({
      // Unknown keys, by the number of fields.
      fails(compose, R"({"operationId":"o","x":1})", "unknown field `x`, expected `operationId`"),
      fails(synthesis, R"({"operationId":"o","collectionId":"c","rewrite":true})",
            "unknown field `rewrite`, expected `operationId` or `collectionId`"),
      fails(turn, R"({"temperature":0.2})", temperature.c_str()),
      // Keys are matched exactly.
      fails(compose, R"({"operationid":"o"})", "unknown field `operationid`, expected `operationId`"),
      // Missing required fields, first in declaration order, after every key was checked.
      fails(turn, R"({"conversationId":"c","expectedRevision":3,"mode":"hint"})", "missing field `operationId`"),
      fails(turn, R"({"conversationId":"c","extra":1})", extra.c_str()),
      // Two wrong fields: the one that stands first in the object.
      fails(notes, R"({"prompt":5,"operationId":null})", "invalid type: integer `5`, expected a string"),
      fails(notes, R"({"operationId":null,"prompt":5})", "invalid type: unit value, expected a string"),
      // A key given twice keeps its first place and its last value.
      decodes(speak, R"({"turnId":"t","piece":1,"piece":2})", R"({"turnId":"t","piece":2})"),
      // Found values.
      fails(notes, R"({"operationId":true})", "invalid type: boolean `true`, expected a string"),
      fails(notes, R"({"operationId":-5})", "invalid type: integer `-5`, expected a string"),
      fails(notes, R"({"operationId":1.5})", "invalid type: floating point `1.5`, expected a string"),
      fails(notes, R"({"operationId":["o"]})", "invalid type: sequence, expected a string"),
      fails(notes, R"({"operationId":{}})", "invalid type: map, expected a string"),
      fails(speak, R"({"turnId":"t","piece":"2"})", "invalid type: string \"2\", expected usize"),
      fails(notes, R"("o")", "invalid type: string \"o\", expected struct WriteSourceNotesInput"),
      fails(turn, "null", "invalid type: unit value, expected struct TutorTurnInput"),
      fails(turn, "7", "invalid type: integer `7`, expected struct TutorTurnInput"),
      // Integers.
      fails(speak, R"({"turnId":"t","piece":-1})", "invalid value: integer `-1`, expected usize"),
      fails(speak, R"({"turnId":"t","piece":2.0})", "invalid type: floating point `2.0`, expected usize"),
      fails(speak, R"({"turnId":"t","piece":1e3})", "invalid type: floating point `1000.0`, expected usize"),
      fails(speak, R"({"turnId":"t","piece":18446744073709551616})",
            "invalid type: floating point `1.8446744073709552e19`, expected usize"),
      decodes(speak, R"({"turnId":"t","piece":18446744073709551615})"),
      fails(save, R"({"draftId":"d","revision":9223372036854775808,"payloadSchemaVersion":1,"payload":{}})",
            "invalid value: integer `9223372036854775808`, expected i64"),
      decodes(save, R"({"draftId":"d","revision":-9223372036854775808,"payloadSchemaVersion":1,"payload":{}})"),
      // The positional form.
      fails(save, R"(["d",1,1])", "invalid length 3, expected struct SaveEditorDraftInput with 5 elements"),
      fails(save, R"(["d",1,1,{},[],2])", "invalid length 6, expected fewer elements in array"),
      fails(compose, "[]", "invalid length 0, expected struct ComposeStudyTargetBundleInput with 1 element"),
      decodes(save, R"(["d",1,1,{}])", R"({"draftId":"d","revision":1,"payloadSchemaVersion":1,"payload":{},"assetIds":[]})"),
      // Optional members: absent and null alike; defaulted members refuse null.
      decodes(turn, R"({"operationId":"o","conversationId":"c","expectedRevision":3,"mode":"hint","text":"","profileId":null,"focus":null})",
              R"({"operationId":"o","conversationId":"c","expectedRevision":3,"mode":"hint","text":"","focus":null,)"
              R"("profileId":null,"includeConversations":false,"questionId":null})"),
      fails(turn, R"({"operationId":"o","conversationId":"c","expectedRevision":3,"mode":"hint","text":"","includeConversations":null})",
            "invalid type: unit value, expected a boolean"),
  });
}

TEST(InputDecodingRules, EnumerationsAndTaggedRecords) {
  const Decoder turn = &decode_as<TutorTurnInput>;
  const Decoder artifacts = &decode_as<std::vector<StudyTargetArtifactKind>>;
  const Decoder ink = &decode_as<std::vector<InkChange>>;
  const Decoder annotation = &decode_as<std::vector<AnnotationChange>>;
  const Decoder items = &decode_as<std::vector<NotebookItemChange>>;
  const Decoder shape = &decode_as<AnnotationShape>;
  const Decoder focus = &decode_as<TutorFocus>;
  const Decoder attachment = &decode_as<TutorAttachmentInput>;
  const char* turn_head = R"({"operationId":"o","conversationId":"c","expectedRevision":3,"text":"",)";
  const std::string mode_object = std::string(turn_head) + R"("mode":{"hint":null}})";
  const std::string mode_two_keys = std::string(turn_head) + R"("mode":{"hint":null,"quiz":null}})";
  const std::string mode_number = std::string(turn_head) + R"("mode":2})";
  const std::string mode_capital = std::string(turn_head) + R"("mode":"Hint"})";
  const std::string mode_payload = std::string(turn_head) + R"("mode":{"hint":1}})";
  const char* dot = R"({"kind":"ink","points":[1,2,0.5],"color":"#000000","strokeWidth":2,"simulatePressure":false})";
  const std::string ink_put = std::string(R"([{"op":"put","id":"i","pageKey":"p","shape":)") + dot + "}]";
  check_rows({
      // Enumerations by name.
      decodes(turn, mode_object.c_str()),
      fails(turn, mode_two_keys.c_str(), "invalid value: map, expected map with a single key"),
      fails(turn, mode_number.c_str(), "invalid type: integer `2`, expected string or map"),
      fails(turn, mode_capital.c_str(), "unknown variant `Hint`, expected one of `explain`, `hint`, `quiz`, `answer`"),
      fails(turn, mode_payload.c_str(), "invalid type: integer `1`, expected unit"),
      decodes(artifacts, R"(["study_guide","study_guide",{"flashcards":null}])",
              R"(["study_guide","study_guide","flashcards"])"),
      fails(artifacts, R"(["studyGuide"])", "unknown variant `studyGuide`, expected `flashcards` or `study_guide`"),
      fails(artifacts, R"([{"flashcards":null,"study_guide":null}])", "invalid value: map, expected map with a single key"),
      fails(artifacts, "[{}]", "invalid value: map, expected map with a single key"),
      fails(artifacts, "[null]", "invalid type: unit value, expected string or map"),
      fails(artifacts, "null", "invalid type: unit value, expected a sequence"),
      // Change lists.
      decodes(ink, "[]", "[]"),
      decodes(ink, ink_put.c_str(), (std::string(R"([{"op":"put","id":"i","pageKey":"p","shape":)") +
                                     R"({"kind":"ink","points":[1.0,2.0,0.5],"color":"#000000","strokeWidth":2.0,)"
                                     R"("simulatePressure":false}}])")
                                        .c_str()),
      decodes(ink, R"([{"id":"a","op":"delete"},["delete","b"],{"op":"delete","id":"a"}])",
              R"([{"op":"delete","id":"a"},{"op":"delete","id":"b"},{"op":"delete","id":"a"}])"),
      fails(ink, R"([{"op":"delete","id":"a","pageKey":"p"}])", "unknown field `pageKey`, expected `id`"),
      fails(ink, R"([{"op":"put","id":"a","z":1,"shape":{}}])",
            "unknown field `z`, expected one of `id`, `pageKey`, `shape`"),
      fails(annotation, R"([{"op":"put","z":1}])", "unknown field `z`, expected one of `id`, `pageNumber`, `shape`"),
      fails(items, R"([{"op":"put","z":1}])", "unknown field `z`, expected one of `id`, `pageId`, `shape`, `assetDraftId`"),
      fails(ink, R"([{"op":"Put"}])", "unknown variant `Put`, expected `put` or `delete`"),
      fails(ink, R"([{"op":3}])", "invalid type: integer `3`, expected variant identifier"),
      fails(ink, R"([{"id":"a"}])", "missing field `op`"),
      fails(ink, R"([{"op":"put"}])", "missing field `id`"),
      fails(ink, R"([{"op":"delete"}])", "missing field `id`"),
      fails(ink, "[5]", "invalid type: integer `5`, expected internally tagged enum InkChange"),
      fails(annotation, R"(["put"])", "invalid type: string \"put\", expected internally tagged enum AnnotationChange"),
      fails(ink, R"([["put","i","p"]])", "invalid length 2, expected struct variant InkChange::Put with 3 elements"),
      fails(annotation, R"([["put","i"]])", "invalid length 1, expected struct variant AnnotationChange::Put with 3 elements"),
      fails(items, R"([["delete"]])", "invalid length 0, expected struct variant NotebookItemChange::Delete with 1 element"),
      fails(ink, R"([{"op":"delete","id":"a"},{"op":"delete","id":7}])", "invalid type: integer `7`, expected a string"),
      fails(annotation, R"([{"op":"put","id":"a","pageNumber":3.0,"shape":{}}])",
            "invalid type: floating point `3.0`, expected i64"),
      decodes(items, R"([{"op":"put","id":"a","pageId":"p","shape":{"kind":"image","x":1,"y":2,"width":3,"height":4,"assetId":"s"},"assetDraftId":null}])",
              R"([{"op":"put","id":"a","pageId":"p","shape":{"kind":"image","x":1.0,"y":2.0,"width":3.0,"height":4.0,"assetId":"s"},"assetDraftId":null}])"),
      // Shapes: the tag anywhere, unknown keys per kind, numbers of any form, integer pages.
      fails(shape, R"({"x":1})", "missing field `kind`"),
      fails(shape, R"({"kind":"circle"})",
            "unknown variant `circle`, expected one of `ink`, `highlight`, `line`, `arrow`, `rectangle`, `ellipse`, `text`, `image`"),
      fails(shape, R"({"x":0,"y":0,"width":1,"height":1,"color":"#000000","strokeWidth":1,"kind":"rectangle","id":"a"})",
            "unknown field `id`, expected one of `x`, `y`, `width`, `height`, `color`, `strokeWidth`, `dash`, `fill`, `border`, `group`"),
      fails(shape, R"({"kind":"line","x1":0,"y1":0,"x2":1,"y2":1,"color":"#000000","strokeWidth":1,"dash":"solid"})",
            "unknown variant `solid`, expected `dashed` or `dotted`"),
      fails(shape, R"({"kind":"ink","points":[1,"2"],"color":"#000000","strokeWidth":1,"simulatePressure":true})",
            "invalid type: string \"2\", expected f64"),
      fails(shape, R"({"kind":"image","x":0,"y":0,"width":1,"height":1,"assetId":"a","source":{"documentId":"d","pageNumber":1.0}})",
            "invalid type: floating point `1.0`, expected i64"),
      fails(shape, R"({"kind":"text","x":0,"y":0,"width":1,"text":"t","color":"#000000","fontSize":12,"topic":{"map":"m","order":2.5}})",
            "invalid type: floating point `2.5`, expected u32"),
      fails(shape, R"({"kind":"text","x":0,"y":0,"width":1,"text":"t","color":"#000000","fontSize":12,"topic":{"map":"m","order":4294967296}})",
            "invalid value: integer `4294967296`, expected u32"),
      fails(shape, R"({"kind":"text","x":0,"y":0,"width":1,"text":"t","color":"#000000","fontSize":12,"link":{"target":{"kind":"documentPage","documentId":"d","pageNumber":1,"deckId":"k"}}})",
            "unknown field `deckId`, expected `documentId` or `pageNumber`"),
      fails(shape, R"({"kind":"text","x":0,"y":0,"width":1,"text":"t","color":"#000000","fontSize":12,"link":{"target":{"kind":"page"}}})",
            "unknown variant `page`, expected one of `documentPage`, `studyGuide`, `deck`, `notebookPage`"),
      fails(shape, R"(["ellipse",0,0,1])", "invalid length 3, expected struct variant AnnotationShape::Ellipse with 10 elements"),
      // The tutor focus and attachments.
      decodes(focus, R"({"kind":"card","cardId":"c","noteRevision":4})",
              R"({"kind":"card","sessionId":null,"cardId":"c","noteRevision":4})"),
      fails(focus, R"({"cardId":"c"})", "missing field `kind`"),
      fails(focus, R"({"kind":"deck"})", "unknown variant `deck`, expected `card` or `guide`"),
      fails(focus, R"({"kind":"guide","documentId":"d","guideId":"g","cardId":"c"})",
            "unknown field `cardId`, expected one of `documentId`, `guideId`, `topicId`, `contentHash`"),
      decodes(attachment, R"({"kind":"text","name":"n","text":"t"})"),
      decodes(attachment, R"(["image","a",null])", R"({"kind":"image","assetId":"a"})"),
      fails(attachment, R"({"kind":"file"})", "unknown variant `file`, expected `image` or `text`"),
      fails(attachment, R"({"name":"n","text":"t"})", "missing field `kind`"),
      fails(attachment, "5", "invalid type: integer `5`, expected internally tagged enum TutorAttachmentInput"),
      fails(attachment, R"({"kind":"image","assetId":"a","caption":"c"})",
            "unknown field `caption`, expected `assetId` or `draftId`"),
      fails(attachment, R"({"kind":"text","name":"n","assetId":"a"})", "unknown field `assetId`, expected `name` or `text`"),
  });
}

TEST(InputDecodingRules, RecordsOfTheFirstCommandGroup) {
  const Decoder turn = &decode_as<TutorTurnInput>;
  const Decoder open = &decode_as<OpenEditorDraftInput>;
  const Decoder save = &decode_as<SaveEditorDraftInput>;
  const Decoder overlay = &decode_as<DiscardCollectionStudyGuideOverlayInput>;
  const Decoder more = &decode_as<GenerateMorePdfFlashcardsInput>;
  const Decoder embedding = &decode_as<EmbeddingProfileInput>;
  const Decoder mark = &decode_as<DraftMarkQuestionInput>;
  const Decoder cards = &decode_as<DraftTutorAnswerCardsInput>;
  const Decoder preview = &decode_as<knowledge::PreparationScope>;
  const Decoder prepare = &decode_as<knowledge::PrepareMaterialInput>;
  const Decoder search = &decode_as<knowledge::SemanticSearchInput>;
  const std::string deck = R"({"kind":"deck","id":"0123456789abcdef0123456789ABCDEF"})";
  const std::string prepare_without_consent = R"({"operationId":"o","selection":{"scope":)" + deck + "}}";
  const std::string search_text = R"({"operationId":"o","selection":{"scope":)" + deck + R"(},"query":""})";
  const char* head = R"({"operationId":"o","conversationId":"c","expectedRevision":-1,"mode":"quiz","text":"",)";
  auto with_head = [&](const char* rest) { return std::string(head) + rest; };
  const std::string choice = with_head(R"("choice":-1})");
  const std::string attachments_null = with_head(R"("attachments":null})");
  const std::string full = with_head(
      R"("focus":{"kind":"guide","documentId":"d","guideId":"g"},"includeConversations":true,"choice":2,)"
      R"("attachments":[{"kind":"text","name":"n","text":"t"},{"draftId":null,"kind":"image","assetId":"a"}]})");
  check_rows({
      // The tutor turn.
      fails(turn, choice.c_str(), "invalid value: integer `-1`, expected usize"),
      fails(turn, attachments_null.c_str(), "invalid type: unit value, expected a sequence"),
      decodes(turn, full.c_str(),
              R"({"operationId":"o","conversationId":"c","expectedRevision":-1,"mode":"quiz","text":"",)"
              R"("focus":{"kind":"guide","documentId":"d","guideId":"g","topicId":null,"contentHash":null},)"
              R"("profileId":null,"includeConversations":true,"questionId":null,)"
              R"("choice":2,"attachments":[{"kind":"text","name":"n","text":"t"},)"
              R"({"kind":"image","assetId":"a"}]})"),
      // The AI generation inputs.
      decodes(more, R"({"documentId":"d","generationInstructions":" \r\n "})",
              R"({"documentId":"d","generationInstructions":null})"),
      decodes(more, R"({"documentId":"d","generationInstructions":"a\r\nb\rc"})",
              R"({"documentId":"d","generationInstructions":"a\nb\nc"})"),
      fails(more, R"({"documentId":"d","generationInstructions":"a\fb"})",
            "Generation instructions contain unsupported control characters. Use ordinary text, tabs, and line breaks."),
      fails(more, R"({"generationInstructions":"a\u0085b","other":1})",
            "Generation instructions contain unsupported control characters. Use ordinary text, tabs, and line breaks."),
      fails(more, R"({"documentId":"d","generationInstructions":7})", "invalid type: integer `7`, expected a string"),
      fails(more, R"(true)", "invalid type: boolean `true`, expected struct GenerateMorePdfFlashcardsInput"),
      decodes(embedding, R"({"profileId":"p"})", R"({"profileId":"p","modelId":null})"),
      fails(embedding, R"({"modelId":"m"})", "missing field `profileId`"),
      fails(mark, R"({"operationId":"o","annotationId":"a","documentId":"d"})",
            "unknown field `documentId`, expected `operationId` or `annotationId`"),
      fails(cards, R"(["o"])", "invalid length 1, expected struct DraftTutorAnswerCardsInput with 2 elements"),
      // The semantic inputs: the scope is converted while it is decoded.
      decodes(preview, R"({"scope":{"kind":"library"}})",
              R"({"scope":{"kind":"library","id":null,"members":[]},"includeConversations":false})"),
      fails(preview, R"({"scope":{"kind":"library","id":"0123456789abcdef0123456789abcdef"}})",
            "This study scope must not contain an entity ID."),
      fails(preview, R"({"scope":{"kind":"deck","id":"abc"}})", "The study scope identifier is invalid."),
      fails(preview, R"({"scope":{"kind":"folder"}})",
            "unknown variant `folder`, expected one of `general`, `deck`, `document`, `guide`, `collection`, `library`, `selection`"),
      fails(preview, R"({"scope":{"kind":"selection","members":[{"kind":"library","id":"x"}]}})",
            "unknown variant `library`, expected one of `deck`, `document`, `guide`, `collection`"),
      fails(preview, R"({"scope":{"kind":"selection","members":[true]}})",
            "invalid type: boolean `true`, expected struct MaterialScope"),
      fails(preview, R"({"scope":{"kind":"selection","members":null}})", "invalid type: unit value, expected a sequence"),
      fails(preview, R"({"scope":5})", "invalid type: integer `5`, expected struct ScopeWire"),
      fails(preview, R"({"scope":{"kind":"deck"},"includeConversations":null})", "Select study material."),
      fails(preview, R"({"includeConversations":true})", "missing field `scope`"),
      fails(prepare, prepare_without_consent.c_str(), "missing field `consentKey`"),
      decodes(search, search_text.c_str()),
      // The editor drafts.
      decodes(open, R"({"operationId":"o","draftKind":"ai_profile","initialPayload":null})",
              R"({"operationId":"o","draftKind":"ai_profile","targetEntityId":null,"contextEntityId":null,)"
              R"("baseRevision":null,"payloadSchemaVersion":1,"initialPayload":null})"),
      fails(open, R"({"operationId":"o","draftKind":"card"})", "missing field `initialPayload`"),
      fails(open, R"({"operationId":"o","draftKind":"card","initialPayload":{},"payloadSchemaVersion":null})",
            "invalid type: unit value, expected i64"),
      // A defaulted element before a required one must be given in the positional form.
      fails(open, R"(["o","card",null,null,null])",
            "invalid length 6, expected struct OpenEditorDraftInput with 7 elements"),
      decodes(open, R"(["o","card",null,null,null,2,{}])"),
      fails(open, R"(["o","card",null,null])",
            "invalid length 4, expected struct OpenEditorDraftInput with 7 elements"),
      fails(open, R"(["o","card",null,null,null,2])",
            "invalid length 6, expected struct OpenEditorDraftInput with 7 elements"),
      decodes(save, R"({"draftId":"d","revision":1,"payloadSchemaVersion":1,"payload":[1],"assetIds":["a","a"]})",
              R"({"draftId":"d","revision":1,"payloadSchemaVersion":1,"payload":[1],"assetIds":["a","a"]})"),
      fails(save, R"({"draftId":"d","revision":1,"payload":{}})", "missing field `payloadSchemaVersion`"),
      fails(save, R"({"draftId":"d","revision":1,"payloadSchemaVersion":1,"payload":{},"assetIds":[1]})",
            "invalid type: integer `1`, expected a string"),
      fails(overlay, R"({"overlayId":"o","collectionId":"c","revision":3,"extra":1})",
            "unknown field `extra`, expected one of `overlayId`, `collectionId`, `revision`"),
      decodes(overlay, R"(["o","c",3])", R"({"overlayId":"o","collectionId":"c","revision":3})"),
  });
}

TEST(InputDecodingRules, ReasoningCapabilitiesIgnoreUnknownKeysAndFailQuietly) {
  const auto decode = [](std::string_view text) { return decode_document_reasoning_capabilities(*json::parse(text)); };
  auto empty = decode("{}");
  ASSERT_TRUE(empty);
  EXPECT_EQ(*empty, DocumentReasoningCapabilities{});
  auto full = decode(R"({"vendor":{"x":1},"supportedEfforts":["low","high"],"defaultEffort":"low",)"
                     R"("defaultEnabled":null,"supportsMaxTokens":true,"mandatory":false})");
  ASSERT_TRUE(full);
  EXPECT_EQ(full->supported_efforts, (std::vector<std::string>{"low", "high"}));
  EXPECT_EQ(full->default_effort, "low");
  EXPECT_FALSE(full->default_enabled);
  EXPECT_TRUE(full->supports_max_tokens);
  for (const char* refused : {R"({"supportsMaxTokens":null})", R"({"mandatory":1})", R"({"supportedEfforts":"low"})",
                              "null", "[]"}) {
    EXPECT_FALSE(decode(refused)) << refused;
  }
}

}  // namespace
}  // namespace tamrel
