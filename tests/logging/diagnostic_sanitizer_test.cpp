// Cutting, key classification, bounding of field values and the free-text credential scrubber.
#include "logging/diagnostic_sanitizer.h"

#include <gtest/gtest.h>

#include <string>

#include "base/json/json.h"

namespace tamrel {
namespace {

std::string repeat(std::string_view unit, std::size_t times) {
  std::string out;
  for (std::size_t i = 0; i < times; ++i) out.append(unit);
  return out;
}

json::Value parse(std::string_view text) {
  auto value = json::parse(text);
  EXPECT_TRUE(value.has_value()) << text;
  return value ? *value : json::Value();
}

TEST(DiagnosticSanitizer, TruncatesByCharactersWithTheMarker) {
  const struct {
    std::string text;
    std::size_t max;
    std::string expected;
  } cases[] = {
      {"abc", 3, "abc"},
      {"abcd", 3, "abc\u2026 [truncated 1 characters]"},
      {repeat("a", 2000), 2000, repeat("a", 2000)},
      {repeat("a", 2001), 2000, repeat("a", 2000) + "\u2026 [truncated 1 characters]"},
      {repeat("a", 2005), 2000, repeat("a", 2000) + "\u2026 [truncated 5 characters]"},
      {"\u00e9\u00e9\u00e9", 2, "\u00e9\u00e9\u2026 [truncated 1 characters]"},  // scalars, not bytes
      {"", 0, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(truncate_diagnostic_text(c.text, c.max), c.expected) << c.text.size();
}

TEST(DiagnosticSanitizer, NormalizesAndClassifiesKeys) {
  EXPECT_EQ(normalize_diagnostic_key("apiKey"), "apikey");
  EXPECT_EQ(normalize_diagnostic_key("API_KEY"), "apikey");
  EXPECT_EQ(normalize_diagnostic_key("api-key"), "apikey");

  const struct {
    std::string key;
    bool sensitive;
  } keys[] = {
      {"apiKey", true},        {"user_password", true},  {"promptTokens", true}, {"passwordless", true},
      {"requestBody", true},   {"QR-contents", true},    {"documentId", false},  {"durationSeconds", false},
      {"cardContentHtml", true}, {"ioError", false},
  };
  for (const auto& k : keys) EXPECT_EQ(is_sensitive_diagnostic_key(k.key), k.sensitive) << k.key;

  const struct {
    std::string key;
    std::string value;
    bool redacted;
  } fields[] = {
      {"promptTokens", "1200", false},         {"promptTokens", "\"1200\"", true},
      {"prompt_text", "null", true},           {"estimated_job_tokens", "null", false},
      {"total-tokens", "1.5", false},          {"totalTokens", "true", true},
      {"reasoningTokens", "[1]", true},        {"apiKey", "{\"k\":\"v\"}", true},
      {"documentId", "\"secret-looking\"", false},
  };
  for (const auto& f : fields) {
    EXPECT_EQ(is_redacted_diagnostic_field(f.key, parse(f.value)), f.redacted) << f.key << "=" << f.value;
  }
}

TEST(DiagnosticSanitizer, BoundsFieldValues) {
  const json::Value bounded = bound_diagnostic_value(
      parse(R"({"apiKey":{"k":"v"},"promptTokens":1200,"completionTokens":"12","prompt_text":"x",)"
            R"("estimated_job_tokens":null,"note":"Authorization: Bearer abc","ok":true,"n":-3})"),
      0);
  EXPECT_EQ(json::write(bounded),
            R"({"apiKey":"[redacted]","promptTokens":1200,"completionTokens":"[redacted]",)"
            R"("prompt_text":"[redacted]","estimated_job_tokens":null,)"
            R"("note":"Authorization=[redacted] [redacted] [redacted]","ok":true,"n":-3})");

  json::Array hundred;
  for (int i = 0; i < 100; ++i) hundred.emplace_back(i);
  const json::Value items = bound_diagnostic_value(json::Value(hundred), 0);
  ASSERT_EQ(items.as_array().size(), 64u);
  EXPECT_EQ(items.as_array().back(), json::Value(63));

  json::Object many;
  for (int i = 0; i < 70; ++i) many.insert_or_assign("k" + std::to_string(i), i);
  EXPECT_EQ(bound_diagnostic_value(json::Value(many), 0).as_object().size(), 64u);

  // A long name is cut after its sensitivity was judged on the full name; names equal after
  // cutting keep the first position and the last value.
  const std::string long_key = repeat("k", 120);
  json::Object named;
  named.insert_or_assign(long_key, 1);
  named.insert_or_assign("middle", 2);
  named.insert_or_assign(repeat("k", 96) + "different tail", 3);
  named.insert_or_assign(repeat("x", 100) + "Secret", "hidden");
  const json::Object cut = bound_diagnostic_value(json::Value(named), 0).as_object();
  const std::string cut_k = repeat("k", 96) + "\u2026 [truncated 24 characters]";
  ASSERT_EQ(cut.size(), 4u);
  auto it = cut.begin();
  EXPECT_EQ(it->first, cut_k);
  EXPECT_EQ(it->second, json::Value(1));
  ++it;
  EXPECT_EQ(it->first, "middle");
  ++it;
  EXPECT_EQ(it->first, repeat("k", 96) + "\u2026 [truncated 14 characters]");
  ++it;
  EXPECT_EQ(it->second, json::Value("[redacted]"));

  json::Object colliding;
  colliding.insert_or_assign(repeat("k", 97), "first");
  colliding.insert_or_assign("other", "o");
  colliding.insert_or_assign(repeat("k", 96) + "z", "second");
  const json::Object merged = bound_diagnostic_value(json::Value(colliding), 0).as_object();
  ASSERT_EQ(merged.size(), 2u);
  EXPECT_EQ(merged.begin()->second, json::Value("second"));

  const json::Value long_string = bound_diagnostic_value(json::Value(repeat("s", 2001)), 0);
  EXPECT_EQ(long_string.as_string(), repeat("s", 2000) + "\u2026 [truncated 1 characters]");
}

TEST(DiagnosticSanitizer, StopsAtDepthEight) {
  // {"d":{"d":...{"d":"leaf"}}} with the leaf string ten levels down.
  json::Value nested("leaf");
  for (int i = 0; i < 10; ++i) {
    json::Object wrapper;
    wrapper.insert_or_assign("d", std::move(nested));
    nested = json::Value(std::move(wrapper));
  }
  const json::Value bounded = bound_diagnostic_value(nested, 0);
  const json::Value* at = &bounded;
  for (int depth = 0; depth < 8; ++depth) {
    ASSERT_TRUE(at->is_object()) << "depth " << depth;
    at = at->find("d");
  }
  EXPECT_EQ(*at, json::Value("[maximum diagnostic depth reached]"));
  EXPECT_EQ(bound_diagnostic_value(json::Value(5), 8), json::Value("[maximum diagnostic depth reached]"));
  EXPECT_EQ(bound_diagnostic_value(json::Value(5), 7), json::Value(5));
}

TEST(DiagnosticSanitizer, RedactsCredentialsInFreeText) {
  const struct {
    std::string text;
    std::string expected;
  } cases[] = {
      {"password=hunter2 next", "password=[redacted] next"},
      {"api_key: value further", "api_key=[redacted] [redacted] further"},
      {"Authorization: Bearer X", "Authorization=[redacted] [redacted] [redacted]"},
      {"Authorization= Bearer X y", "Authorization=[redacted] Bearer [redacted] y"},
      {"Authorization=Bearer X y", "Authorization=[redacted] [redacted] y"},
      {"authorization=basic abc", "authorization=[redacted] [redacted]"},
      {"Authorization:: Bearer x y z", "Authorization=[redacted] [redacted] [redacted] y z"},
      {"word Bearer X", "word Bearer [redacted]"},
      {"Basic dXNlcg== more", "Basic [redacted] more"},
      {"call ( (\"token=abc\"), done", "call ( (\"token=[redacted]\"), done"},
      {"('api_key=zzz');", "('api_key=[redacted]');"},
      {"password: \"\", next", "password=[redacted] [redacted] next"},
      {"my secret is out", "my secret=[redacted] [redacted] out"},
      {"passwordless login", "passwordless login"},
      {"tokenizer=ok", "tokenizer=[redacted]"},
      {"color=red", "color=red"},
      {"key sk-abc123 end", "key [redacted] end"},
      {"'sk-proj-XYZ',", "'[redacted]',"},
      {"sk-", "[redacted]"},
      {"ask-me", "ask-me"},
      {"AIzaSyA1b2C3 ok", "[redacted] ok"},
      {"aiza-lower", "aiza-lower"},
      {"jwt eyJhbGciOi.eyJzdWIiOi.SflKxwRJSM end", "jwt [redacted] end"},
      {"(eyJhbGciOi.eyJzdWIiOi.SflKxw_-SM)", "([redacted])"},
      {"short.eyJzdWIiOi.SflKxwRJSM", "short.eyJzdWIiOi.SflKxwRJSM"},
      {"a1234567.b1234567.c1234567.d1234567", "a1234567.b1234567.c1234567.d1234567"},
      {"line one\nline two\r\n\tend  ", "line one line two end"},
      {"a\u00a0b\u3000c\u2028d", "a b c d"},
      {"   ", ""},
      {"zero\u200bwidth stays", "zero\u200bwidth stays"},
  };
  for (const auto& c : cases) EXPECT_EQ(redact_diagnostic_text(c.text), c.expected) << c.text;
}

TEST(DiagnosticSanitizer, ReplacesIllFormedUtf8) {
  // One U+FFFD per maximal ill-formed subpart: a cut three-byte sequence is one replacement.
  EXPECT_EQ(to_valid_diagnostic_text("a\xff" "b\xe2\x82"), "a\ufffd" "b\ufffd");
  EXPECT_EQ(to_valid_diagnostic_text("fine \u20ac"), "fine \u20ac");
  const json::Value bounded = bound_diagnostic_value(parse(R"({"k":"x"})"), 0);
  EXPECT_EQ(bounded.as_object().begin()->second, json::Value("x"));
  json::Object raw;
  raw.insert_or_assign("bad\xc0key", std::string("bad\xc0value"));
  const json::Object fixed = bound_diagnostic_value(json::Value(raw), 0).as_object();
  EXPECT_EQ(fixed.begin()->first, "bad\ufffdkey");
  EXPECT_EQ(fixed.begin()->second, json::Value("bad\ufffdvalue"));
}

}  // namespace
}  // namespace tamrel
