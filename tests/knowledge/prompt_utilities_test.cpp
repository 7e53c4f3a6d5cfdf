#include "knowledge/prompt_utilities.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/json/codec.h"
#include "base/json/text_reader.h"
#include "base/json/writer.h"
#include "database/sqlite/connection.h"
#include "tests/knowledge/knowledge_fixture.h"

namespace tamrel::knowledge {
namespace {

using testing::document_source;
using testing::text_evidence;

TEST(KnowledgePromptUtilities, NumericTokensAndUnsupportedNumbers) {
  EXPECT_EQ(extract_numeric_tokens("1,000 people, 3.5 kg, 7, 12,34 and v2"),
            (std::vector<std::string>{"1000", "3.5", "7", "12,34", "2"}));
  const std::vector<std::string> evidence = {"It boils at 100 degrees.", "  "};
  const std::vector<std::string> supported = {"Water boils at 100 degrees in 1 pot."};
  EXPECT_EQ(find_unsupported_number(supported, evidence), std::nullopt);
  const std::vector<std::string> unit = {"Step 1 of 3", "It boils at 90 degrees, then 3.5 more."};
  EXPECT_EQ(find_unsupported_number(unit, evidence), "90");
  const std::vector<std::string> decimal = {"Add 3.5 g."};
  EXPECT_EQ(find_unsupported_number(decimal, evidence), "3.5");
  const std::vector<std::string> placeholders = {
      " ", "Figure 1 contains embedded visual material with no extractable text. Use the attached source assets.",
      "Page 4 has no extractable structured text."};
  EXPECT_EQ(find_unsupported_number(unit, placeholders), std::nullopt);
}

TEST(KnowledgePromptUtilities, EvidenceSelectionAndRewrites) {
  SourceRecord previous = document_source("doc", "p1", "Water boils at 100 degrees at sea level.");
  SourceRecord current = previous;
  current.locator = document_canonical::SourceLocator{document_canonical::SourceUnitKind::Page, {4}, std::nullopt, {}, {}};
  const EvidenceReference reference = text_evidence(previous, 0, 5);
  const EvidenceReference other = text_evidence(previous, 6, 11);

  const std::vector<EvidenceReference> catalogue = {reference, other};
  const auto selected = select_catalogue_evidence(catalogue, {other.id, "unknown"});
  ASSERT_EQ(selected.size(), 1u);
  EXPECT_EQ(selected[0], &catalogue[1]);
  EXPECT_TRUE(select_catalogue_evidence(catalogue, {}).empty());

  // A reference nested inside an object that has selector and sourceHash but no sourceId.
  json::Object wrapper;
  wrapper.append_unchecked("selector", json::Value(1));
  wrapper.append_unchecked("sourceHash", json::Value("x"));
  wrapper.append_unchecked("inner", evidence_reference_to_json_value(reference));
  json::Value document = json::Value(json::Array{json::Value(std::move(wrapper))});
  const ChangedSources changed = {{previous.id, {previous, current}}};
  auto rewritten = rewrite_evidence_references(document, changed);
  ASSERT_TRUE(rewritten.has_value()) << rewritten.error().message;
  EXPECT_TRUE(*rewritten);
  const auto updated = json::decode<EvidenceReference>(*document.as_array()[0].find("inner"));
  ASSERT_TRUE(updated.has_value());
  EXPECT_EQ(updated->locator, current.locator);
  // A source republished with the locator the reference already has: nothing changes.
  json::Value unchanged = evidence_reference_to_json_value(reference);
  auto again = rewrite_evidence_references(unchanged, {{previous.id, {previous, previous}}});
  ASSERT_TRUE(again.has_value()) << again.error().message;
  EXPECT_FALSE(*again);
  EXPECT_EQ(json::decode<EvidenceReference>(unchanged).value(), reference);
  // The reference is checked against the source's previous state first.
  auto stale = rewrite_evidence_references(document, changed);
  EXPECT_FALSE(stale.has_value());

  std::string array;
  write_evidence_reference_array(catalogue, array);
  EXPECT_EQ(array, "[" + json::encode(reference) + "," + json::encode(other) + "]");
}

TEST(KnowledgePromptUtilities, WritersRejectionFocusAndContextLength) {
  EXPECT_EQ(invalid_unit_content_rejection(CommandError("anything", "else")),
            CommandError("invalid_semantic_content", "invalid_unit_content"));
  std::string policy;
  write_embedding_input_policy(EmbeddingInputPolicy::qwen_retrieval, policy);
  EXPECT_EQ(policy, "\"qwen_retrieval\"");
  EXPECT_EQ(learner_focus_prompt_block(std::nullopt).value(), "");
  const std::string block = learner_focus_prompt_block(std::string("the \"Krebs\" cycle")).value();
  EXPECT_TRUE(block.starts_with("\nLEARNER'S REQUESTED FOCUS (JSON-quoted text): \"the \\\"Krebs\\\" cycle\"\nJudge relevance"));
  EXPECT_TRUE(block.ends_with("never rewrite or invent replacement cards."));

  const std::vector<std::pair<std::string, std::optional<std::int64_t>>> entries = {
      {R"({"context_length":2048})", 2048},   {R"({"context_length":16777216})", 16777216},
      {R"({"context_length":2047})", std::nullopt}, {R"({"context_length":16777217})", std::nullopt},
      {R"({"context_length":-4096})", std::nullopt}, {R"({"context_length":4096.5})", std::nullopt},
      {R"({"context_length":"4096"})", std::nullopt}, {R"({"id":"m"})", std::nullopt},
  };
  for (const auto& [entry, expected] : entries) {
    EXPECT_EQ(read_model_context_length(json::parse(entry).value()), expected) << entry;
  }
}

TEST(KnowledgePromptUtilities, GuideSectionUnitRows) {
  auto connection = sqlite::open_in_memory_connection();
  ASSERT_TRUE(connection.has_value());
  ASSERT_TRUE(connection
                  ->exec_batch("CREATE TABLE rows(record_json, document_id, is_pdf);"
                               "INSERT INTO rows VALUES ('{\"a\":1}', 'd1', 1), ('{}', 'd2', 0);")
                  .has_value());
  auto rows = connection->prepare("SELECT record_json, document_id, is_pdf FROM rows ORDER BY rowid");
  ASSERT_TRUE(rows.has_value());
  auto collected = collect_guide_section_unit_rows(*rows);
  ASSERT_TRUE(collected.has_value());
  EXPECT_EQ(*collected, (std::vector<GuideSectionUnitRow>{{R"({"a":1})", "d1", true}, {"{}", "d2", false}}));

  // A row whose document is missing fails the whole collection.
  ASSERT_TRUE(connection->exec_batch("INSERT INTO rows VALUES ('{}', NULL, 0);").has_value());
  auto broken = connection->prepare("SELECT record_json, document_id, is_pdf FROM rows ORDER BY rowid");
  ASSERT_TRUE(broken.has_value());
  EXPECT_FALSE(collect_guide_section_unit_rows(*broken).has_value());
}

}  // namespace
}  // namespace tamrel::knowledge
