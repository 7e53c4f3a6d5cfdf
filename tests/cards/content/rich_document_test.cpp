#include "base/utf8.h"
#include "cards/content/rich_document.h"

#include <gtest/gtest.h>

#include <string>

#include "base/json/writer.h"
#include "tests/cards/content/content_test_support.h"

namespace tamrel::cards {
namespace {

using testing::doc_of;
using testing::outcome;
using testing::paragraph;
using testing::parse_json;

const std::string kAsset = "0123456789abcdef0123456789abcdef";

std::string image(std::string_view asset, std::string_view src) {
  return std::string(R"J({"type":"image","attrs":{"assetId":")J") + std::string(asset) + R"J(","src":")J" +
         std::string(src) + "\"}}";
}

// A value nested `depth` arrays deep below an object member of a paragraph's attrs would not be
// a valid node, so the budget cases use the bare walk on plain nested arrays.
json::Value nested_arrays(std::size_t depth) {
  json::Value value = json::Value(1);
  for (std::size_t i = 0; i < depth; ++i) {
    json::Array wrapper;
    wrapper.push_back(std::move(value));
    value = json::Value(std::move(wrapper));
  }
  return value;
}

// Takes a deep nest apart from the outside in, so that no destructor recurses through it.
void dismantle(json::Value value) {
  while (value.is_array() && !value.as_array().empty()) {
    json::Value inner = std::move(value.as_array().front());
    value = std::move(inner);
  }
}

json::Value nested_blockquotes(std::size_t node_depth) {
  // doc (0) > blockquote (1) > ... > blockquote (node_depth - 1) > empty paragraph (node_depth)
  json::Value node = parse_json(R"J({"type":"paragraph"})J");
  for (std::size_t i = 1; i < node_depth; ++i) {
    json::Object quote;
    quote.append_unchecked("type", "blockquote");
    quote.append_unchecked("content", json::Array{std::move(node)});
    node = json::Value(std::move(quote));
  }
  json::Object doc;
  doc.append_unchecked("type", "doc");
  doc.append_unchecked("content", json::Array{std::move(node)});
  return json::Value(std::move(doc));
}

TEST(RichCardDocument, ValueBudgetsAreCountedExactly) {
  // Depth counts values: the innermost number of N nested arrays lies at depth N.
  EXPECT_EQ(outcome(check_rich_document_budget(nested_arrays(392))), "ok");
  EXPECT_EQ(outcome(check_rich_document_budget(nested_arrays(393))),
            "invalid_card_document|The rich document exceeds its depth or node budget.");
  // A hostile depth far beyond the budget is refused without recursion.
  json::Value hostile = nested_arrays(100'000);
  EXPECT_EQ(outcome(validate_rich_document(hostile)),
            "invalid_card_document|The rich document exceeds its depth or node budget.");
  EXPECT_EQ(outcome(check_card_rich_document(hostile)),
            "invalid_card_document|The rich document exceeds its depth or node budget.");
  dismantle(std::move(hostile));

  // The root plus 99,999 elements is exactly 100,000 values; nulls and booleans count.
  json::Array elements(99'999, json::Value(nullptr));
  elements[0] = json::Value(true);
  EXPECT_EQ(outcome(check_rich_document_budget(json::Value(elements))), "ok");
  elements.push_back(json::Value(nullptr));
  EXPECT_EQ(outcome(check_rich_document_budget(json::Value(elements))),
            "invalid_card_document|The rich document contains too many values.");
  // Values still waiting on the stack count too: two arrays of 49,999 each fit beside the root
  // and themselves (1 + 2 + 99,998 = 100,001 is one too many).
  json::Value split = json::Value(json::Array{json::Value(json::Array(49'999, json::Value(0))),
                                              json::Value(json::Array(49'998, json::Value(0)))});
  EXPECT_EQ(outcome(validate_rich_document(split)), "ok");
  split.as_array()[1].as_array().push_back(json::Value(0));
  EXPECT_EQ(outcome(validate_rich_document(split)), "invalid_card_document|The rich document contains too many values.");
  EXPECT_EQ(outcome(validate_rich_document(json::Value(json::Array(1'000'000, json::Value(0))))),
            "invalid_card_document|The rich document contains too many values.");

  EXPECT_EQ(outcome(check_rich_document_budget(json::Value(std::string(999'990, 'a')))), "ok");
  EXPECT_EQ(outcome(validate_rich_document(json::Value(std::string(1'000'000, 'a')))), "ok");
  EXPECT_EQ(outcome(validate_rich_document(json::Value(std::string(1'000'001, 'a')))),
            "invalid_card_document|A rich-document string exceeds its byte budget.");
  EXPECT_EQ(outcome(validate_rich_document(json::Value(std::string(10'000'000, 'a')))),
            "invalid_card_document|A rich-document string exceeds its byte budget.");
  // The string itself fits, but its serialisation with quotes passes 1,000,000 bytes.
  EXPECT_EQ(outcome(check_rich_document_budget(json::Value(std::string(1'000'000, 'a')))),
            "card_content_too_large|Each side must be smaller than 1 MB before managed assets.");
}

TEST(RichCardDocument, NodeTreeLimits) {
  EXPECT_EQ(outcome(check_card_rich_document(nested_blockquotes(128))), "ok");
  EXPECT_EQ(outcome(check_card_rich_document(nested_blockquotes(129))),
            "invalid_card_document|The card document is nested too deeply.");
  // 200,000 characters of two bytes each.
  std::string text;
  for (int i = 0; i < 200'000; ++i) text += "\xC3\xA9";
  json::Value document = doc_of(paragraph("x"));
  document.as_object().find("content")->as_array()[0].as_object().find("content")->as_array()[0]["text"] =
      json::Value(text);
  EXPECT_EQ(outcome(check_card_rich_document(document)), "ok");
  text += "a";
  document.as_object().find("content")->as_array()[0].as_object().find("content")->as_array()[0]["text"] =
      json::Value(text);
  EXPECT_EQ(outcome(check_card_rich_document(document)), "card_text_too_large|A card text node is too large.");
}

TEST(RichCardDocument, NodeRulesTable) {
  struct Case {
    std::string blocks;
    std::string expected;
  };
  const std::string image_src = "study-asset://" + kAsset;
  const std::vector<Case> cases = {
      {paragraph("a"), "ok"},
      {R"J({"type":"paragraph","attrs":null})J", "invalid_card_document|Card node attributes must be a JSON object."},
      {R"J({"type":"blockquote","attrs":{},"content":[{"type":"paragraph"}]})J", "ok"},
      {R"J({"type":"blockquote","attrs":{"indent":1},"content":[{"type":"paragraph"}]})J",
       "invalid_card_document|The blockquote node contains an unsupported attribute: indent."},
      {R"J({"type":"heading"})J", "ok"},
      {R"J({"type":"heading","attrs":{}})J",
       "invalid_card_style|Every card heading must specify a valid heading level."},
      {R"J({"type":"heading","attrs":{"level":2.0}})J",
       "invalid_card_style|Every card heading must specify a valid heading level."},
      {R"J({"type":"heading","attrs":{"level":5}})J", "invalid_card_style|Card headings must use levels one through four."},
      {R"J({"type":"heading","attrs":{"level":1},"content":[{"type":"text","text":"a"},{"type":"hardBreak"}]})J", "ok"},
      {R"J({"type":"paragraph","attrs":{"indent":7}})J",
       "invalid_card_style|Card indentation must be between zero and six levels."},
      {R"J({"type":"paragraph","attrs":{"indent":"1"}})J", "invalid_card_style|The card indentation level is invalid."},
      {R"J({"type":"paragraph","attrs":{"textAlign":1}})J", "invalid_card_style|The selected text alignment is invalid."},
      {R"J({"type":"paragraph","attrs":{"textAlign":"middle"}})J", "invalid_card_style|The card text alignment is invalid."},
      {R"J({"type":"paragraph","attrs":{"textAlign":null,"indent":null}})J", "ok"},
      {R"J({"type":"taskList","content":[{"type":"taskItem","content":[{"type":"paragraph"}]}]})J", "ok"},
      {R"J({"type":"taskList","content":[{"type":"taskItem","attrs":{},"content":[{"type":"paragraph"}]}]})J",
       "invalid_card_document|Every checklist item must have a checked state."},
      {R"J({"type":"taskList","attrs":{"mode":5},"content":[{"type":"taskItem","content":[{"type":"paragraph"},{"type":"bulletList","content":[{"type":"listItem","content":[{"type":"paragraph"}]}]}]}]})J",
       "ok"},
      {R"J({"type":"taskList","attrs":{"mode":"answer"},"content":[{"type":"taskItem","content":[{"type":"paragraph"}]}]})J",
       "invalid_card_document|The checklist mode is invalid."},
      {R"J({"type":"taskList","content":[{"type":"taskItem","attrs":{"checked":true,"itemId":7},"content":[{"type":"paragraph"}]}]})J",
       "invalid_card_document|The checklist item identity is invalid."},
      {R"J({"type":"taskList","content":[{"type":"taskItem","attrs":{"checked":true,"itemId":"xyz"},"content":[{"type":"paragraph"}]}]})J",
       "invalid_identifier|The checklist item identifier is invalid."},
      {R"J({"type":"bulletList","content":[{"type":"listItem","content":[{"type":"heading"}]}]})J",
       "invalid_card_document|The listItem node contains invalid nested content."},
      {R"J({"type":"codeBlock","content":[{"type":"hardBreak"}]})J",
       "invalid_card_document|The codeBlock node contains invalid nested content."},
      {R"J({"type":"codeBlock","attrs":{"language":"a\tb"}})J", "invalid_card_document|The code language is invalid."},
      {R"J({"type":"codeBlock","attrs":{"language":3}})J", "invalid_card_document|The code language must be text."},
      {R"J({"type":"paragraph","content":[]})J", "ok"},
      {R"J({"type":"blockquote","content":[]})J", "invalid_card_document|The blockquote node contains invalid nested content."},
      {R"J({"type":"horizontalRule","content":[]})J",
       "invalid_card_document|The horizontalRule node contains invalid nested content."},
      {R"J({"type":"paragraph","content":[{"type":"hardBreak","content":[]}]})J",
       "invalid_card_document|The hardBreak node contains invalid nested content."},
      {R"J({"type":"orderedList","attrs":{"start":null},"content":[{"type":"listItem","content":[{"type":"paragraph"}]}]})J",
       "invalid_card_document|The ordered-list start is invalid."},
      {R"J({"type":"orderedList","attrs":{"start":-1},"content":[{"type":"listItem","content":[{"type":"paragraph"}]}]})J",
       "invalid_card_document|The ordered-list start is outside the supported range."},
      {R"J({"type":"orderedList","attrs":{"start":3,"type":"a"},"content":[{"type":"listItem","content":[{"type":"paragraph"}]}]})J",
       "ok"},
      {R"J({"type":"table","content":[{"type":"tableRow","content":[{"type":"tableCell","attrs":{"colspan":1.5,"rowspan":"2"},"content":[{"type":"paragraph"}]}]}]})J",
       "ok"},
      {R"J({"type":"table","content":[{"type":"tableRow","content":[{"type":"tableCell","attrs":{"colspan":65},"content":[{"type":"paragraph"}]}]}]})J",
       "invalid_card_document|The table column span must be between one and 64."},
      {R"J({"type":"table","content":[{"type":"tableRow","content":[{"type":"tableHeader","attrs":{"rowspan":0},"content":[{"type":"paragraph"}]}]}]})J",
       "invalid_card_document|The table row span must be between one and 64."},
      {R"J({"type":"table","content":[{"type":"tableRow","content":[{"type":"tableCell","attrs":{"colwidth":[100,null]},"content":[{"type":"paragraph"}]}]}]})J",
       "invalid_card_document|A table column width is outside the supported range."},
      {R"J({"type":"table","content":[{"type":"tableRow","content":[{"type":"tableCell","attrs":{"colwidth":5},"content":[{"type":"paragraph"}]}]}]})J",
       "invalid_card_document|Table column widths must be a list or null."},
      {image(kAsset, image_src), "ok"},
      {R"J({"type":"image"})J", "invalid_image_reference|Every card image must refer to a locally imported image."},
      {image(kAsset, "study-asset://0123456789ABCDEF0123456789abcdef"),
       "invalid_image_reference|The card image source does not match its local asset identifier."},
      {image("0123", "study-asset://0123"), "invalid_identifier|The asset identifier is invalid."},
      {R"J({"type":"image","attrs":{"assetId":")J" + kAsset + R"J(","src":")J" + image_src + R"J(","width":0}})J",
       "invalid_card_style|The image width must be between 1 and 10,000 pixels."},
      {R"J({"type":"image","attrs":{"assetId":")J" + kAsset + R"J(","src":")J" + image_src + R"J(","height":"1"}})J",
       "invalid_card_style|The image height must be a number or null."},
      {R"J({"type":"video"})J", "invalid_card_document|Math and media atoms require rich schema 3 and only type/attrs properties."},
      {R"J({"type":"widget"})J", "unsupported_card_content|The card contains an unsupported content node: widget."},
      {R"J({"type":"paragraph","id":1})J", "invalid_card_document|The paragraph node contains an unsupported property: id."},
      {R"J({"type":"paragraph","marks":[]})J", "invalid_card_document|Only text may contain formatting marks."},
      {R"J({"type":"paragraph","text":"a"})J", "invalid_card_document|Only text nodes may contain a text value."},
      {R"J({"type":"paragraph","content":{}})J", "invalid_card_document|Card node content must be represented as a list."},
      {R"J({"type":"paragraph","content":[{"type":"text","text":"a","marks":null}]})J",
       "invalid_card_document|Card text formatting must be represented as a list."},
      {R"J({"type":"paragraph","content":[{"type":"text"}]})J", "invalid_card_document|A text node is missing its text value."},
      {R"J({"type":"paragraph","content":[{"type":"text","text":"a","content":[]}]})J",
       "invalid_card_document|Text nodes cannot contain nested content."},
      {R"J({"type":"paragraph","content":[{"type":"text","text":"a","marks":[{"type":"link","attrs":{"href":"https://a"}},{"type":"link","attrs":{"href":"https://b"}}]}]})J",
       "invalid_card_document|A text node contains the same formatting mark more than once."},
      {R"J({"type":"paragraph","content":[{"type":"text","text":"a","marks":[{"type":"subscript"},{"type":"superscript"}]}]})J",
       "invalid_card_style|Text cannot be both subscript and superscript."},
      {R"J({"type":"paragraph","content":[{"type":"text","text":"a","marks":[{"type":"link","attrs":{"href":"javascript:alert(1)"}}]}]})J",
       "invalid_link|Enter a complete http, https, mailto, or tel address."},
      {R"J(1)J", "invalid_card_document|Every card document node must be a JSON object."},
      {R"J({"content":[]})J", "invalid_card_document|A card document node is missing its type."},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(outcome(check_card_rich_document(doc_of(c.blocks))), c.expected) << c.blocks;
  }
  EXPECT_EQ(outcome(check_card_rich_document(parse_json("[]"))), "invalid_card_document|The card editor content is invalid.");
  EXPECT_EQ(outcome(check_card_rich_document(parse_json(R"J({"type":"paragraph"})J"))),
            "invalid_card_document|The card editor content is missing its document root.");
  EXPECT_EQ(outcome(check_card_rich_document(parse_json(R"J({"type":"doc","content":[]})J"))),
            "invalid_card_document|The doc node contains invalid nested content.");
  // A child node's fault is reported before its parent's content model.
  EXPECT_EQ(outcome(check_card_rich_document(doc_of(R"J({"type":"bulletList","content":[{"type":"widget"}]})J"))),
            "unsupported_card_content|The card contains an unsupported content node: widget.");
}

TEST(RichCardDocument, AssetCollectionAndTextWalks) {
  const std::string other = "FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF";
  const json::Value document =
      doc_of(image(kAsset, "") + "," + image(other, "") + "," + image(kAsset, "") + R"J(,{"type":"Image"})J");
  auto assets = validate_rich_document(document);
  ASSERT_TRUE(assets);
  EXPECT_EQ(*assets, (std::vector<std::string>{kAsset, other}));
  EXPECT_EQ(outcome(validate_rich_document(parse_json(R"J({"type":"audio","attrs":{"assetId":5}})J"))),
            "invalid_card_document|A managed asset has no identity.");
  EXPECT_EQ(outcome(validate_rich_document(parse_json(R"J({"type":"video","attrs":{"assetId":"0123456789abcdef0123456789abcdeg"}})J"))),
            "invalid_identifier|The asset identifier is invalid.");
  EXPECT_EQ(outcome(validate_rich_document(parse_json(R"J("text")J"))), "ok");

  std::set<std::string> images;
  EXPECT_EQ(outcome(collect_rich_document_assets(parse_json(R"J([{"type":"image","attrs":{}}])J"), images)),
            "invalid_image_reference|A card image is missing its local asset identifier.");

  EXPECT_EQ(rich_document_to_plain_text(doc_of(paragraph("a") + "," + paragraph("b"))), "a b");
  EXPECT_EQ(rich_document_to_plain_text(parse_json(
                R"J({"type":"doc","content":[{"type":"paragraph","content":[{"type":"text","text":"x\u00a0\u2003y"},{"type":"inlineMath","attrs":{"latex":"z^2"}}]},)J" +
                image(kAsset, "") + "]}")),
            "x y z^2 [Image]");
  EXPECT_FALSE(rich_document_has_content(doc_of(image(kAsset, "") + "," + paragraph(" \\u3000 "))));
  EXPECT_TRUE(rich_document_has_content(
      doc_of(R"J({"type":"paragraph","content":[{"type":"inlineMath","attrs":{"latex":"x"}}]})J")));
  EXPECT_EQ(utf8::collapse_white_space("\u0085 a \t\n b \u2028"), "a b");
}

TEST(RichCardDocument, PlainTextToDocumentMakesOneParagraphPerLine) {
  EXPECT_EQ(json::write(plain_text_to_rich_document("a\r\n\nb\n")),
            R"J({"type":"doc","content":[{"type":"paragraph","content":[{"type":"text","text":"a"}]},{"type":"paragraph"},{"type":"paragraph","content":[{"type":"text","text":"b"}]}]})J");
  EXPECT_EQ(json::write(plain_text_to_rich_document("")), R"J({"type":"doc","content":[{"type":"paragraph"}]})J");
  EXPECT_EQ(json::write(plain_text_to_rich_document("a\r")),
            R"J({"type":"doc","content":[{"type":"paragraph","content":[{"type":"text","text":"a\r"}]}]})J");
}

}  // namespace
}  // namespace tamrel::cards
