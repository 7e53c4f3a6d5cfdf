#include "cards/content/rich_schema.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/json/writer.h"
#include "cards/content/rich_document.h"
#include "tests/cards/content/content_test_support.h"

namespace tamrel::cards {
namespace {

using testing::outcome;
using testing::parse_json;

const std::string kAsset = "0123456789abcdef0123456789abcdef";

std::string v3(std::string_view blocks) {
  return std::string(R"J({"type":"doc","attrs":{"schemaVersion":3},"content":[)J") + std::string(blocks) + "]}";
}

TEST(RichSchemaAtoms, VersionsTable) {
  const std::string not_integer = "invalid_card_document|The rich-document version must be an integer.";
  const std::string unsupported =
      "unsupported_card_content|This rich-document version is not supported. Update Tamrel before editing it.";
  const std::vector<std::pair<std::string, std::string>> cases = {
      {R"J({"type":"doc","content":[{"type":"paragraph"}]})J", "ok"},
      {R"J({"type":"doc","attrs":{"schemaVersion":2},"content":[{"type":"paragraph"}]})J", "ok"},
      {R"J({"type":"doc","attrs":{"schemaVersion":2.0},"content":[{"type":"paragraph"}]})J", not_integer},
      {R"J({"type":"doc","attrs":{"schemaVersion":"2"},"content":[{"type":"paragraph"}]})J", not_integer},
      {R"J({"type":"doc","attrs":{"schemaVersion":null},"content":[{"type":"paragraph"}]})J", not_integer},
      {R"J({"type":"doc","attrs":{"schemaVersion":9223372036854775808},"content":[{"type":"paragraph"}]})J", not_integer},
      {R"J({"type":"doc","attrs":{"schemaVersion":0},"content":[{"type":"paragraph"}]})J", unsupported},
      {R"J({"type":"doc","attrs":{"schemaVersion":4},"content":[{"type":"paragraph"}]})J", unsupported},
      {R"J({"type":"doc","attrs":{"schemaVersion":-1},"content":[{"type":"paragraph"}]})J", unsupported},
      // A newer version is reported before any structural fault.
      {R"J({"type":"doc","attrs":{"schemaVersion":4},"content":[]})J", unsupported},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(outcome(check_card_rich_document(parse_json(text))), expected) << text;
}

TEST(RichSchemaAtoms, AtomRulesTable) {
  const std::string schema3 =
      "invalid_card_document|Math and media atoms require rich schema 3 and only type/attrs properties.";
  const std::string position = "invalid_card_document|Math or media is not valid at this document position.";
  const std::string block_math = R"J({"type":"blockMath","attrs":{"latex":"x"}})J";
  const std::string inline_math = R"J({"type":"inlineMath","attrs":{"latex":"x"}})J";
  const std::string src = "study-asset://" + kAsset;
  const std::vector<std::pair<std::string, std::string>> cases = {
      {v3(block_math), "ok"},
      {R"J({"type":"doc","attrs":{"schemaVersion":2},"content":[)J" + block_math + "]}", schema3},
      {v3(R"J({"type":"bulletList","content":[{"type":"listItem","content":[)J" + block_math + "]}]}"), position},
      {v3(R"J({"type":"bulletList","content":[{"type":"listItem","content":[{"type":"paragraph"},)J" + block_math +
          "]}]}"),
       "ok"},
      {v3(inline_math), position},
      {v3(R"J({"type":"blockquote","content":[)J" + inline_math + "]}"), position},
      {v3(R"J({"type":"paragraph","content":[)J" + block_math + "]}"), position},
      {v3(R"J({"type":"heading","attrs":{"level":1},"content":[)J" + inline_math + "]}"), "ok"},
      {v3(R"J({"type":"blockMath","attrs":{"latex":"x"},"content":[]})J"), schema3},
      {v3(R"J({"type":"blockMath"})J"), "invalid_card_document|A math/media atom must have attributes."},
      {v3(R"J({"type":"blockMath","attrs":{"latex":""}})J"),
       "invalid_math|A formula must contain between 1 and 16,384 UTF-8 bytes."},
      {v3(R"J({"type":"blockMath","attrs":{"latex":1}})J"), "invalid_card_document|A math node must contain LaTeX source."},
      {v3(R"J({"type":"blockMath","attrs":{"latex":"x","display":true}})J"),
       "invalid_card_document|The math/media node contains unsupported attributes."},
      {v3(R"J({"type":"audio","attrs":{"assetId":")J" + kAsset + R"J(","src":")J" + src + R"J(","width":5}})J"),
       "invalid_card_document|The math/media node contains unsupported attributes."},
      {v3(R"J({"type":"video","attrs":{"assetId":")J" + kAsset + R"J(","src":")J" + src + R"J(","width":1.5}})J"), "ok"},
      {v3(R"J({"type":"video","attrs":{"assetId":")J" + kAsset + R"J(","src":")J" + src + R"J(","width":0}})J"),
       "invalid_card_document|Video dimensions must be between 1 and 10,000 pixels."},
      {v3(R"J({"type":"video","attrs":{"assetId":")J" + kAsset + R"J(","src":")J" + src + R"J(","height":10000.5}})J"),
       "invalid_card_document|Video dimensions must be between 1 and 10,000 pixels."},
      {v3(R"J({"type":"audio","attrs":{"src":")J" + src + R"J("}})J"),
       "invalid_card_document|A media node must identify a managed local asset."},
      {v3(R"J({"type":"audio","attrs":{"assetId":"abc","src":"study-asset://abc"}})J"),
       "invalid_identifier|The asset identifier is invalid."},
      {v3(R"J({"type":"audio","attrs":{"assetId":")J" + kAsset + R"J(","src":"study-asset://0123456789ABCDEF0123456789abcdef"}})J"),
       "invalid_card_document|Media cannot reference remote URLs or local paths."},
      {v3(R"J({"type":"audio","attrs":{"assetId":")J" + kAsset + R"J(","src":")J" + src + R"J(","title":"a\nb"}})J"),
       "invalid_card_document|Media title must be bounded plain text."},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(outcome(check_card_rich_document(parse_json(text))), expected) << text;
  EXPECT_EQ(outcome(read_rich_document_version(parse_json(R"J({"type":"blockMath","attrs":{"latex":"x"}})J"))), schema3);
}

TEST(RichSchemaAtoms, ProjectionReplacesAtomsInACopy) {
  const json::Value document = parse_json(
      v3(R"J({"type":"paragraph","content":[{"type":"text","text":"a "},{"type":"inlineMath","attrs":{"latex":"x^2"}}]},)J"
         R"J({"type":"blockMath","attrs":{"latex":"y"}},{"type":"audio","attrs":{"assetId":")J" +
         kAsset + R"J(","src":"study-asset://)J" + kAsset + R"J("}})J"));
  const std::string stored = json::write(document);
  auto projection = read_rich_document_version(document);
  ASSERT_TRUE(projection);
  EXPECT_EQ(json::write(*projection),
            R"J({"type":"doc","attrs":{"schemaVersion":2},"content":[{"type":"paragraph","content":[{"type":"text","text":"a "},{"type":"text","text":"\\(x^2\\)"}]},)J"
            R"J({"type":"paragraph","content":[{"type":"text","text":"\\[y\\]"}]},{"type":"paragraph","content":[{"type":"text","text":"[Audio]"}]}]})J");
  EXPECT_EQ(json::write(document), stored);
}

}  // namespace
}  // namespace tamrel::cards
