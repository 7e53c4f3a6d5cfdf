// The payload rules of the editor drafts, their order, and the canonical bytes and digest.
#include <gtest/gtest.h>

#include <string>

#include "base/hash.h"
#include "base/json/json.h"
#include "cards/card_content_checks.h"
#include "editor_drafts/editor_draft_errors.h"
#include "editor_drafts/editor_draft_payload.h"
#include "editor_draft_fixture.h"

namespace tamrel {
namespace {

using testing::json_of;
namespace errors = editor_draft_errors;

// A list of `count` zeros, as JSON text.
std::string zeros(std::size_t count) {
  std::string text = "[";
  for (std::size_t i = 0; i < count; ++i) text += i == 0 ? "0" : ",0";
  return text + "]";
}

// An object of `count` properties "p0", "p1", …, as JSON text.
std::string properties(std::size_t count) {
  std::string text = "{";
  for (std::size_t i = 0; i < count; ++i) text += fmt::format("{}\"p{}\":0", i == 0 ? "" : ",", i);
  return text + "}";
}

// {"v": …} whose innermost value (a 0) lies at `depth` inside nested lists.
std::string nested_to_depth(int depth) {
  std::string text = "{\"v\":";
  for (int level = 1; level < depth; ++level) text += "[";
  text += "0";
  for (int level = 1; level < depth; ++level) text += "]";
  return text + "}";
}

// {"a": …} with the key at `depth` (the root object is depth 0, its values depth 1).
std::string key_at_depth(int depth, std::string_view key) {
  std::string text;
  for (int level = 0; level < depth; ++level) text += "{\"a\":";
  text += fmt::format("{{\"{}\":1}}", key);
  for (int level = 0; level < depth; ++level) text += "}";
  return text;
}

std::string quoted(const std::string& text) { return "\"" + text + "\""; }

std::string repeat(std::string_view piece, std::size_t count) {
  std::string text;
  text.reserve(piece.size() * count);
  for (std::size_t i = 0; i < count; ++i) text += piece;
  return text;
}

struct PayloadCase {
  const char* name;
  EditorDraftKind kind;
  std::int64_t version;
  std::string payload;
  std::optional<CommandError> refusal;  // none: accepted
};

TEST(EditorDraftPayload, RulesAnswerTheirFirstFailureInOrder) {
  const std::string scalars_1m = repeat("x", 1'000'000);
  const PayloadCase cases[] = {
      {"empty object, card", EditorDraftKind::card, 1, "{}", std::nullopt},
      {"empty object, template", EditorDraftKind::template_, 1, "{}", std::nullopt},
      {"empty object, bulk cards", EditorDraftKind::bulk_cards, 1, "{}", std::nullopt},
      {"empty object, AI profile", EditorDraftKind::ai_profile, 1, "{}", std::nullopt},
      {"version 2", EditorDraftKind::card, 2, "{}", errors::unsupported_version()},
      {"version 0", EditorDraftKind::card, 0, "{}", errors::unsupported_version()},
      {"version before type", EditorDraftKind::card, 2, "[]", errors::unsupported_version()},
      {"top-level list", EditorDraftKind::card, 1, "[]", errors::payload_not_object()},
      {"null", EditorDraftKind::card, 1, "null", errors::payload_not_object()},
      {"string", EditorDraftKind::card, 1, "\"doc\"", errors::payload_not_object()},
      {"500 bulk rows", EditorDraftKind::bulk_cards, 1, "{\"rows\":" + zeros(500) + "}", std::nullopt},
      {"501 bulk rows", EditorDraftKind::bulk_cards, 1, "{\"rows\":" + zeros(501) + "}", errors::too_many_rows()},
      {"rows counted before the walk", EditorDraftKind::bulk_cards, 1,
       "{\"apiKey\":1,\"rows\":" + zeros(501) + "}", errors::too_many_rows()},
      {"501 rows of a card draft", EditorDraftKind::card, 1, "{\"rows\":" + zeros(501) + "}", std::nullopt},
      {"rows that are not a list", EditorDraftKind::bulk_cards, 1, "{\"rows\":{\"a\":1}}", std::nullopt},
      {"depth 48", EditorDraftKind::card, 1, nested_to_depth(48), std::nullopt},
      {"depth 49", EditorDraftKind::card, 1, nested_to_depth(49), errors::too_deep()},
      {"1,000,000 characters", EditorDraftKind::card, 1, "{\"s\":" + quoted(scalars_1m) + "}", std::nullopt},
      {"1,000,001 characters", EditorDraftKind::card, 1, "{\"s\":" + quoted(scalars_1m + "y") + "}",
       errors::field_too_large()},
      {"600,000 two-byte characters", EditorDraftKind::card, 1, "{\"s\":" + quoted(repeat("é", 600'000)) + "}",
       std::nullopt},
      {"2000 items", EditorDraftKind::card, 1, "{\"l\":" + zeros(2000) + "}", std::nullopt},
      {"2001 items", EditorDraftKind::card, 1, "{\"l\":" + zeros(2001) + "}", errors::too_many_items()},
      {"2000 properties", EditorDraftKind::card, 1, properties(2000), std::nullopt},
      {"2001 properties", EditorDraftKind::card, 1, properties(2001), errors::too_many_properties()},
      {"nested 2001 properties", EditorDraftKind::card, 1, "{\"o\":" + properties(2001) + "}",
       errors::too_many_properties()},
      {"Access_Token at depth 10", EditorDraftKind::card, 1, key_at_depth(10, "Access_Token"), errors::contains_secret()},
      {"a value \"password\"", EditorDraftKind::card, 1, "{\"field\":\"password\"}", std::nullopt},
      {"apiKeyHint", EditorDraftKind::ai_profile, 1, "{\"apiKeyHint\":\"sk-…\"}", std::nullopt},
      {"passwords", EditorDraftKind::ai_profile, 1, "{\"passwords\":[]}", std::nullopt},
      {"tokenCount", EditorDraftKind::ai_profile, 1, "{\"tokenCount\":3}", std::nullopt},
      {"secret name checked before its value", EditorDraftKind::card, 1, "{\"secret\":" + zeros(2001) + "}",
       errors::contains_secret()},
      {"earlier value fails before a later name", EditorDraftKind::card, 1,
       "{\"l\":" + zeros(2001) + ",\"password\":1}", errors::too_many_items()},
  };
  for (const PayloadCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto answered = validate_editor_draft_payload(c.kind, c.version, json_of(c.payload));
    if (c.refusal) {
      ASSERT_FALSE(answered.has_value());
      EXPECT_EQ(answered.error(), *c.refusal);
    } else {
      EXPECT_TRUE(answered.has_value()) << answered.error().message;
    }
  }
}

TEST(EditorDraftPayload, CredentialRuleReducesNamesToAsciiLettersAndDigits) {
  const std::pair<const char*, bool> names[] = {
      {"apiKey", true},          {"api_key", true},         {"API-Key", true},          {"Refresh Token", true},
      {"private.key", true},     {"secret_Value", true},    {"CREDENTIAL", true},       {"credential-draft", true},
      {"pass\u00e9word", true},  {"accessToken", true},     {"password", true},         {"apiKeyHint", false},
      {"passwords", false},      {"tokenCount", false},     {"token", false},           {"secrets", false},
      {"", false},               {"my api key", false},     {"credentialdraftx", false}, {"apikey1", false},
  };
  for (const auto& [name, refused] : names) {
    EXPECT_EQ(is_credential_property_name(name), refused) << name;
  }
}

TEST(EditorDraftPayload, CanonicalBytesAreCompactInStoredOrderAndLimitedTo4MiB) {
  const json::Value ab = json_of("{ \"a\" : 1, \"b\" : [true, null, \"é\"] }");
  const json::Value ba = json_of("{\"b\":[true,null,\"é\"],\"a\":1}");
  EXPECT_EQ(encode_editor_draft_payload(ab), "{\"a\":1,\"b\":[true,null,\"é\"]}");
  EXPECT_EQ(editor_draft_payload_sha256(encode_editor_draft_payload(ab)),
            sha256_hex(std::string_view("{\"a\":1,\"b\":[true,null,\"é\"]}")));
  EXPECT_NE(editor_draft_payload_sha256(encode_editor_draft_payload(ab)),
            editor_draft_payload_sha256(encode_editor_draft_payload(ba)));

  // {"l":["…","…","…","…","…"]}: five strings within the character limit, padded so that the
  // compact text is exactly 4,194,304 bytes.
  const auto sized = [](std::size_t total) {
    const std::size_t frame = std::string_view(R"({"l":["","","","",""]})").size();
    std::size_t left = total - frame;
    std::string text = R"({"l":[)";
    for (int i = 0; i < 5; ++i) {
      const std::size_t piece = i < 4 ? left / 5 : left - 4 * (left / 5);
      text += (i == 0 ? "" : ",") + quoted(std::string(piece, 'z'));
    }
    return json_of(text + "]}");
  };
  const json::Value exact = sized(kEditorDraftMaxCanonicalBytes);
  ASSERT_EQ(encode_editor_draft_payload(exact).size(), 4'194'304u);
  EXPECT_TRUE(validate_editor_draft_payload(EditorDraftKind::card, 1, exact).has_value());
  EXPECT_EQ(validate_editor_draft_payload(EditorDraftKind::card, 1, sized(kEditorDraftMaxCanonicalBytes + 1)).error(),
            errors::exceeds_recovery_limit());
}

// Puts a refusing card check in place for the test's length.
class RefusingRichDocumentCheck {
 public:
  RefusingRichDocumentCheck() : previous_(cards::install_rich_document_check(&refuse)) {}
  ~RefusingRichDocumentCheck() { cards::install_rich_document_check(previous_); }
  RefusingRichDocumentCheck(const RefusingRichDocumentCheck&) = delete;
  RefusingRichDocumentCheck& operator=(const RefusingRichDocumentCheck&) = delete;

  static inline int calls = 0;
  static Result<void> refuse(const json::Value& document) {
    ++calls;
    if (document.find("content") == nullptr) return fail("invalid_card_document", "The card document is invalid.");
    return {};
  }

 private:
  cards::RichDocumentCheck previous_;
};

TEST(EditorDraftPayload, DocObjectsGoThroughTheInstalledCardCheck) {
  const json::Value nested_doc = json_of(R"({"front":{"type":"doc"}})");
  // Without an installed check, documents pass: the final save checks the real item again.
  EXPECT_TRUE(validate_editor_draft_payload(EditorDraftKind::card, 1, nested_doc).has_value());

  RefusingRichDocumentCheck installed;
  RefusingRichDocumentCheck::calls = 0;
  EXPECT_EQ(validate_editor_draft_payload(EditorDraftKind::card, 1, nested_doc).error(),
            CommandError("invalid_card_document", "The card document is invalid."));
  EXPECT_TRUE(validate_editor_draft_payload(EditorDraftKind::card, 1, json_of(R"({"type":"doc","content":[]})")));
  EXPECT_TRUE(validate_editor_draft_payload(EditorDraftKind::card, 1, json_of(R"({"front":{"type":"Doc"}})")));
  EXPECT_TRUE(validate_editor_draft_payload(EditorDraftKind::card, 1, json_of(R"({"type":["doc"]})")));
  EXPECT_EQ(RefusingRichDocumentCheck::calls, 2);
  // The property names inside a document are checked first.
  EXPECT_EQ(validate_editor_draft_payload(EditorDraftKind::card, 1, json_of(R"({"type":"doc","apiKey":1})")).error(),
            errors::contains_secret());
}

}  // namespace
}  // namespace tamrel
