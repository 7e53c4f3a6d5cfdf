// Canonical block roles: the lenient mapping of adapter role names and the exact JSON words.
#include "document_canonical/block_role.h"

#include <gtest/gtest.h>

#include <string>

#include "base/json/json.h"

namespace tamrel::document_canonical {
namespace {

TEST(BlockRole, MappingFoldsCaseAndHyphensAndKnowsAliases) {
  const std::pair<std::string_view, CanonicalBlockRole> accepted[] = {
      {"List-Item", CanonicalBlockRole::ListItem},
      {"LISTITEM", CanonicalBlockRole::ListItem},
      {"list_item", CanonicalBlockRole::ListItem},
      {"Math", CanonicalBlockRole::Equation},
      {"Block-Quote", CanonicalBlockRole::Quote},
      {"blockquote", CanonicalBlockRole::Quote},
      {"CodeBlock", CanonicalBlockRole::CodeBlock},
      {"speaker-note", CanonicalBlockRole::SpeakerNote},
      {"KeyValue", CanonicalBlockRole::KeyValue},
      {"Image-Description", CanonicalBlockRole::ImageDescription},
      {"AuthorLearningObjective", CanonicalBlockRole::AuthorLearningObjective},
      {"TITLE", CanonicalBlockRole::Title},
  };
  for (const auto& [name, role] : accepted) {
    SCOPED_TRACE(std::string(name));
    EXPECT_EQ(map_semantic_block_role(name), role);
  }
  // Every stored word maps to itself.
  for (const auto& [role, word] : canonical_block_role_words.entries) EXPECT_EQ(map_semantic_block_role(word), role);

  for (const std::string_view refused : {"list item", " paragraph", "paragraph ", "formula", "", "list__item",
                                         "P\xC3\x84RAGRAPH", "paragraphparagraphparagraphparagraph"}) {
    SCOPED_TRACE(std::string(refused));
    const auto result = map_semantic_block_role(refused);
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error(), CommandError("document_semantic_element_unsupported",
                                           "The extraction adapter returned an unsupported semantic block role."));
  }
}

TEST(BlockRole, JsonReaderAcceptsExactWordsOnly) {
  EXPECT_EQ(json::decode_text<CanonicalBlockRole>(R"("list_item")"), CanonicalBlockRole::ListItem);
  EXPECT_EQ(json::encode(CanonicalBlockRole::AuthorLearningObjective), R"("author_learning_objective")");
  const auto refused = json::decode_text<CanonicalBlockRole>(R"("List-Item")");
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().reason,
            "unknown variant `List-Item`, expected one of `title`, `heading`, `paragraph`, `list_item`, `table`, "
            "`code_block`, `quote`, `equation`, `caption`, `header`, `footer`, `speaker_note`, `footnote`, "
            "`endnote`, `key_value`, `author_learning_objective`, `image`, `image_description`");
  EXPECT_FALSE(json::decode_text<CanonicalBlockRole>(R"({"table":null})").has_value());
  EXPECT_FALSE(json::decode_text<CanonicalBlockRole>("4").has_value());
}

}  // namespace
}  // namespace tamrel::document_canonical
