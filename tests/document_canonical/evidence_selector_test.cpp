// Evidence selectors and images: the four written shapes and the strict reader, from text and
// from a parsed value.
#include "document_canonical/evidence_selector.h"

#include <gtest/gtest.h>

#include <string>

namespace tamrel::document_canonical {
namespace {

TEST(EvidenceSelector, WrittenShapes) {
  EXPECT_EQ(write_evidence_selector_json(TextSelector{3, 9}), R"({"kind":"text","start_byte":3,"end_byte":9})");
  EXPECT_EQ(write_evidence_selector_json(ImageSelector{DocumentAssetImage{"d1", "a1"}}),
            R"({"kind":"image","image":{"kind":"document_asset","document_id":"d1","asset_id":"a1"}})");
  EXPECT_EQ(write_evidence_selector_json(ImageSelector{CardAssetImage{"c1"}}),
            R"({"kind":"image","image":{"kind":"card_asset","id":"c1"}})");
  EXPECT_EQ(write_evidence_image_json(CardAssetImage{"\"\\\n\u00e9"}),
            "{\"kind\":\"card_asset\",\"id\":\"\\\"\\\\\\n\u00e9\"}");
  // Built into a value, the same keys in the same order give the same text.
  const EvidenceSelector selector = ImageSelector{DocumentAssetImage{"d1", "a1"}};
  EXPECT_EQ(json::write(evidence_selector_to_value(selector)), write_evidence_selector_json(selector));
}

TEST(EvidenceSelector, ReadsAndWritesBackUnchanged) {
  EXPECT_EQ(read_evidence_selector_json(R"({"start_byte":3,"kind":"text","end_byte":9})"),
            EvidenceSelector(TextSelector{3, 9}));
  const std::string_view round_trips[] = {
      R"({"kind":"text","start_byte":9,"end_byte":3})",
      R"({"kind":"text","start_byte":18446744073709551615,"end_byte":0})",
      R"({"kind":"image","image":{"kind":"document_asset","document_id":"d1","asset_id":"a1"}})",
      R"({"kind":"image","image":{"kind":"card_asset","id":""}})",
  };
  for (const std::string_view text : round_trips) {
    SCOPED_TRACE(std::string(text));
    const auto read = read_evidence_selector_json(text);
    ASSERT_TRUE(read.has_value()) << read.error().message();
    EXPECT_EQ(write_evidence_selector_json(*read), text);
    const auto from_value = read_evidence_selector_value(json::parse(text).value());
    ASSERT_TRUE(from_value.has_value());
    EXPECT_EQ(*from_value, *read);
  }
  EXPECT_EQ(read_evidence_image_json(R"( { "id" : "x" , "kind" : "card_asset" } )"),
            EvidenceImage(CardAssetImage{"x"}));
}

TEST(EvidenceSelector, RefusesEverythingElse) {
  const std::string_view refused[] = {
      R"({"kind":"Text","start_byte":3,"end_byte":9})",
      R"({"start_byte":3,"end_byte":9})",
      R"({"kind":"text","start_byte":3})",
      R"({"kind":"text","start_byte":3,"end_byte":9,"image":{"kind":"card_asset","id":"x"}})",
      R"({"kind":"text","start_byte":-1,"end_byte":9})",
      R"({"kind":"text","start_byte":2.5,"end_byte":9})",
      R"({"kind":"text","start_byte":1e3,"end_byte":9})",
      R"({"kind":"text","start_byte":"3","end_byte":9})",
      R"({"kind":"text","start_byte":null,"end_byte":9})",
      R"({"kind":"text","start_byte":18446744073709551616,"end_byte":9})",
      R"({"kind":null,"start_byte":3,"end_byte":9})",
      R"({"kind":"image","image":{"kind":"document_asset","document_id":"d1","asset_id":"a1","excerpt":""}})",
      R"({"kind":"image","image":null})",
      R"({"kind":"image","image":["card_asset","x"]})",
      R"({"kind":"image","image":{"kind":"text","start_byte":1,"end_byte":2}})",
      R"({"kind":"image","image":{"kind":"card_asset","id":"x"},"start_byte":1})",
      R"(["text",3,9])",
      R"("text")",
      "null",
      "42",
  };
  for (const std::string_view text : refused) {
    SCOPED_TRACE(std::string(text));
    EXPECT_FALSE(read_evidence_selector_json(text).has_value());
    if (const auto value = json::parse(text)) {
      EXPECT_FALSE(read_evidence_selector_value(*value).has_value());
    }
  }
  // "kind" twice can only be seen in text: a parsed object holds each key once.
  EXPECT_FALSE(read_evidence_selector_json(R"({"kind":"text","kind":"text","start_byte":3,"end_byte":9})").has_value());
  EXPECT_FALSE(read_evidence_selector_json(R"({"kind":"text","start_byte":3,"end_byte":9,"end_byte":9})").has_value());

  const auto unknown = read_evidence_selector_json(R"({"kind":"Text","start_byte":3,"end_byte":9})");
  EXPECT_EQ(unknown.error().reason, "unknown variant `Text`, expected `text` or `image`");
}

TEST(EvidenceSelector, EqualityComparesVariantAndFields) {
  EXPECT_EQ(EvidenceSelector(TextSelector{1, 2}), EvidenceSelector(TextSelector{1, 2}));
  EXPECT_NE(EvidenceSelector(TextSelector{1, 2}), EvidenceSelector(TextSelector{1, 3}));
  EXPECT_NE(EvidenceImage(CardAssetImage{"a"}), EvidenceImage(DocumentAssetImage{"a", ""}));
  EXPECT_NE(EvidenceImage(DocumentAssetImage{"d", "A"}), EvidenceImage(DocumentAssetImage{"d", "a"}));
}

}  // namespace
}  // namespace tamrel::document_canonical
