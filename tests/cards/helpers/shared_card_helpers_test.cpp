#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/json/codec.h"
#include "base/json/text_reader.h"
#include "cards/helpers/database_check_messages.h"
#include "documents/image_sets/image_receipt.h"
#include "cards/helpers/plain_text_helpers.h"
#include "tutor/provider_answer.h"

namespace tamrel::cards {
namespace {

json::Value parse(std::string_view text) { return json::parse(text).value(); }

TEST(SharedCardHelpers, PlainTextOfRichAndExtractedContent) {
  std::vector<std::string> texts;
  collect_rich_text(parse(R"J({"text":"a","content":[{"text":"b"},{"text":""},{"text":1,"content":{}}]})J"), texts);
  EXPECT_EQ(texts, (std::vector<std::string>{"a", "b", ""}));
  EXPECT_EQ(rich_content_paragraphs(parse(
                R"J({"content":[{"content":[{"text":"Hello "},{"text":"world"}]},{"text":" \u3000 "},{"text":" next "}]})J")),
            "Hello world\n\nnext");
  EXPECT_EQ(rich_content_paragraphs(parse(R"J({"text":"no content"})J")), "");

  LessonCheck check{LessonCheck::Kind::Choice, parse(R"J({"content":[{"text":"Pick"}]})J"), {}};
  for (const char* id : {"b", "a", "c", "ab"}) check.options.push_back({id, parse(R"J({"content":[{"text":"x"}]})J")});
  const auto view = choice_check_view(check, 7);
  ASSERT_TRUE(view.has_value());
  EXPECT_EQ(view->prompt, "Pick");
  EXPECT_EQ(view->flag, 7);
  std::vector<std::string> ids;
  for (const auto& [id, text] : view->options) ids.push_back(id);
  EXPECT_EQ(ids, (std::vector<std::string>{"a", "ab", "b", "c"}));
  EXPECT_FALSE(choice_check_view(LessonCheck{}, 0).has_value());

  const std::vector<ExtractedBlock> pictures = {{"", {"asset1"}}, {" ", {"asset2"}}};
  EXPECT_EQ(extracted_unit_text(pictures, "Figure 2"),
            "Figure 2 contains embedded visual material with no extractable text. Use the attached source assets as "
            "evidence and do not infer unsupported details.");
  EXPECT_EQ(extracted_unit_text({{"", {"asset1"}}, {" x ", {}}}, "Figure 2"), " x ");
  EXPECT_EQ(extracted_unit_text({{"a", {}}, {"", {}}, {"b", {}}}, "T"), "a\n\nb");
  EXPECT_EQ(extracted_unit_text({{" ", {}}}, "T"), "");

  EXPECT_EQ(escape_html_text("a<b & c>d"), "a&lt;b &amp; c&gt;d");
  EXPECT_EQ(escape_html_text("&lt;"), "&amp;lt;");
  EXPECT_EQ(escape_html_text("\"'"), "&quot;&#39;");
}

TEST(SharedCardHelpers, ImageSetRecordsReadStrictlyAndWriteCompactly) {
  using documents::image_sets::ImageManifest;
  using documents::image_sets::ImageReceipt;
  const std::string sha(64, 'a');
  const std::string member = R"J({"id":"m","originalFilename":"p.png","mediaType":"image/png","relativePath":"x/p.png","byteSize":10,"sha256":")J" +
                             sha + R"J(","width":3,"height":4,"pixelSha256":")J" + sha +
                             R"J(","pixelContract":"rgba8","quarterTurns":1,"inclusion":null})J";
  const std::string manifest = R"J({"version":1,"documentId":"d","revision":2,"members":[)J" + member + "]}";
  const std::string receipt_head = R"J({"version":1,"documentId":"d","manifestSha256":")J" + sha +
                                   R"J(","filterRevision":1,"members":[{"memberId":"m","width":3,"height":4,"ocrAvailable":true,"visualWithheld":false,"regions":[{"id":"r","text":"t","bounds":null,"automaticRole":"learning","role":"learning","reason":"r","overrideAction":null,"equivalentTo":null}]}],"chunks":[{"stableKey":"k","evidenceSha256":")J" +
                                   sha + R"J(","projectionSha256":")J" + sha + "\"}]";
  auto without = json::decode_text<ImageReceipt>(receipt_head + "}");
  auto with_null = json::decode_text<ImageReceipt>(receipt_head + R"J(,"sourceManifest":null})J");
  ASSERT_TRUE(without && with_null);
  EXPECT_EQ(*without, *with_null);
  EXPECT_EQ(json::encode(*with_null), receipt_head + "}");
  auto with_manifest = json::decode_text<ImageReceipt>(receipt_head + R"J(,"sourceManifest":)J" + manifest + "}");
  ASSERT_TRUE(with_manifest);
  EXPECT_EQ(json::encode(*with_manifest), receipt_head + R"J(,"sourceManifest":)J" + manifest + "}");
  EXPECT_FALSE(with_manifest->source_manifest->members[0].inclusion.has_value());

  auto cropped = json::decode_text<ImageManifest>(
      manifest.substr(0, manifest.find("null")) + R"J({"left":0.1,"top":0,"right":0.25,"bottom":1e-7}}]})J");
  ASSERT_TRUE(cropped);
  EXPECT_EQ(cropped->members[0].inclusion->bottom, 1e-7);

  const std::vector<std::string> refused = {
      receipt_head + R"J(,"extra":1})J",
      receipt_head.substr(0, receipt_head.find(",\"chunks\"")) + "}",
      receipt_head.substr(0, receipt_head.find("\"visualWithheld\"")) + R"J("visualWithheld":false,"regions":[],"x":1}],"chunks":[]})J",
  };
  for (const std::string& text : refused) EXPECT_FALSE(json::decode_text<ImageReceipt>(text).has_value()) << text;
  for (const char* turns : {"256", "-1"}) {
    std::string bad = manifest;
    bad.replace(bad.find("\"quarterTurns\":1"), 16, std::string("\"quarterTurns\":") + turns);
    EXPECT_FALSE(json::decode_text<ImageManifest>(bad).has_value()) << turns;
  }
}

TEST(SharedCardHelpers, StoredPrivateQuizRecords) {
  const std::string required =
      R"J("question":"Q","expectedAnswer":"A","criteria":["c"],"explanation":"E","sourceIds":["s"],"knowledgeUnitIds":[])J";
  auto quiz = json::decode_text<PrivateQuiz>("{" + required + "}");
  ASSERT_TRUE(quiz.has_value());
  EXPECT_TRUE(quiz->choices.empty());
  EXPECT_EQ(json::encode(*quiz),
            "{" + required + R"J(,"choices":[],"correctChoice":null,"questionCount":null,"series":null})J");
  // What the writer writes reads back, signed counts included.
  PrivateQuiz full = *quiz;
  full.choices = {"x", "y"};
  full.correct_choice = 1;
  full.question_count = -1;
  full.series = QuizSeries{2, std::nullopt};
  const auto written = json::decode_text<PrivateQuiz>(json::encode(full));
  ASSERT_TRUE(written.has_value()) << written.error().message();
  EXPECT_EQ(*written, full);
  EXPECT_FALSE(json::decode_text<PrivateQuiz>(R"J({"question":"Q","expectedAnswer":"A","criteria":[],"sourceIds":[],"knowledgeUnitIds":[]})J"));
  EXPECT_FALSE(json::decode_text<PrivateQuiz>("{" + required + R"J(,"hint":"h"})J"));
  EXPECT_FALSE(json::decode_text<QuizSeries>(R"J({"number":1,"total":2,"x":3})J"));
  EXPECT_EQ(json::decode_text<QuizSeries>("[2,null]").value(), (QuizSeries{2, std::nullopt}));
  EXPECT_FALSE(json::decode_text<QuizSeries>("[2]"));
  EXPECT_EQ(json::decode_text<QuizSeries>(R"J({"number":2})J").value(), (QuizSeries{2, std::nullopt}));
}

TEST(SharedCardHelpers, DatabaseMessagesAndImageChunkKeys) {
  auto connection = sqlite::open_in_memory_connection();
  ASSERT_TRUE(connection.has_value());
  // The table as the image-set documents define it.
  ASSERT_TRUE(connection
                  ->exec_batch("CREATE TABLE document_image_chunk_keys(document_id TEXT NOT NULL, chunk_index INTEGER "
                               "NOT NULL CHECK (chunk_index >= 0), stable_key TEXT NOT NULL CHECK (length(stable_key) "
                               "BETWEEN 1 AND 120), evidence_sha256 TEXT NOT NULL CHECK (length(evidence_sha256) = 64), "
                               "PRIMARY KEY (document_id, chunk_index), UNIQUE (document_id, stable_key));"
                               "INSERT INTO document_image_chunk_keys VALUES ('d', 0, 'key-0', '" +
                               std::string(64, 'e') + "');")
                  .has_value());
  auto found = read_image_chunk_key(*connection, "d", 0);
  ASSERT_TRUE(found.has_value());
  EXPECT_EQ(*found, (ImageChunkKey{"key-0", std::string(64, 'e')}));
  auto missing = read_image_chunk_key(*connection, "d", 1);
  ASSERT_TRUE(missing.has_value());
  EXPECT_FALSE(missing->has_value());
  // A quote in the identifier is bound, not spliced into the statement.
  EXPECT_FALSE(read_image_chunk_key(*connection, "d' OR '1'='1", 0)->has_value());

  ASSERT_TRUE(connection->exec_batch("DROP TABLE document_image_chunk_keys;").has_value());
  auto failed = read_image_chunk_key(*connection, "d", 0);
  ASSERT_FALSE(failed.has_value());
  EXPECT_EQ(migration_ledger_row_message(failed.error()),
            "Could not read a migration ledger row: " + failed.error().display_text());
  EXPECT_EQ(image_source_contracts_message(failed.error()),
            "Could not inspect image source contracts: " + failed.error().display_text());
}

}  // namespace
}  // namespace tamrel::cards
