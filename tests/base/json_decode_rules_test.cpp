// The decoding options that command inputs add to the common record rules: the family's word
// for null, variants that carry one value, members normalised or converted while they are
// decoded, the unknown-key policy of tagged sets and their variants, and the names variants
// show in positional failures.
#include <gtest/gtest.h>

#include <string>
#include <variant>

#include "base/json/json.h"

namespace tamrel::json::testing {
namespace {

struct Named {
  std::string name;
  std::vector<std::string> tags;
};
constexpr auto describe_json(For<Named>) {
  return record<Named>("Named", required("name", &Named::name), defaulted("tags", &Named::tags));
}

enum class PageSize { Letter, A4, Wide };
constexpr auto describe_json(For<PageSize>) {
  return enumeration<PageSize>("PageSize", {{PageSize::Letter, "letter"}, {PageSize::A4, "a4"}, {PageSize::Wide, "wide"}});
}

struct OnePage {
  friend bool operator==(const OnePage&, const OnePage&) = default;
};
using BoardPrint = std::variant<OnePage, PageSize>;
constexpr auto describe_json(For<BoardPrint>) {
  return single_key<BoardPrint>("BoardPrint", unit_variant<OnePage>("onePage"), variant<PageSize>("split"));
}

struct PutChange {
  std::string id;
  std::string page_key;
  std::int64_t size = 0;
};
constexpr auto describe_json(For<PutChange>) {
  return record<PutChange>("PutChange", required("id", &PutChange::id), required("pageKey", &PutChange::page_key),
                           required("size", &PutChange::size));
}
struct DeleteChange {
  std::string id;
};
constexpr auto describe_json(For<DeleteChange>) {
  return record<DeleteChange>("DeleteChange", required("id", &DeleteChange::id));
}
struct ClearAll {};
// Display names derived from the wire names: "Put", "DeleteOne".
using Change = std::variant<PutChange, DeleteChange, ClearAll>;
constexpr auto describe_json(For<Change>) {
  return tagged<Change>("Change", "op", variant<PutChange>("put"), variant<DeleteChange>("delete_one"),
                        unit_variant<ClearAll>("clear"));
}
// The same variants, passing over unknown keys in every variant but the one that refuses them.
using LenientChange = std::variant<PutChange, DeleteChange>;
constexpr auto describe_json(For<LenientChange>) {
  return tagged<LenientChange>("LenientChange", "op", variant<PutChange>("put", "Store"),
                               variant<DeleteChange>("delete").refusing_unknown_keys())
      .ignoring_unknown_keys();
}

// Normalised and converted members.
Result<std::optional<std::string>> squeeze(std::optional<std::string> text) {
  if (!text) return text;
  if (text->find('\f') != std::string::npos) return fail("invalid_text", "Text contains a form feed.");
  if (text->empty()) return std::optional<std::string>();
  return std::optional<std::string>(*text + "!");
}
struct Span {
  std::uint32_t first = 0;
  std::uint32_t last = 0;
};
constexpr auto describe_json(For<Span>) {
  return record<Span>("Span", required("first", &Span::first), required("last", &Span::last));
}
struct Width {
  std::uint32_t value = 0;
};
Result<Width> width_of(Span span) {
  if (span.last < span.first) return fail("invalid_span", "A span ends after it starts.");
  return Width{span.last - span.first};
}
Span span_of(const Width& width) { return Span{0, width.value}; }
struct Request {
  std::optional<std::string> note;
  Width width;
  bool flag = false;
};
constexpr auto describe_json(For<Request>) {
  return record<Request>("Request", optional("note", &Request::note).normalised_by(&squeeze),
                         required<ConvertedFrom<Span, &width_of, &span_of>>("width", &Request::width),
                         defaulted("flag", &Request::flag));
}

template <class T>
std::string failure(std::string_view text, DecodeRules rules) {
  auto parsed = parse(text);
  EXPECT_TRUE(parsed) << text;
  if (!parsed) return "<unparsed>";
  auto decoded = decode<T>(*parsed, rules);
  return decoded ? std::string("<decoded>") : decoded.error().message();
}

template <class T>
std::string text_failure(std::string_view text, DecodeRules rules) {
  auto decoded = decode_text<T>(text, rules);
  return decoded ? std::string("<decoded>") : decoded.error().message();
}

TEST(JsonNullWord, EachFamilyNamesNullInItsOwnWord) {
  const struct {
    std::string (*decode_one)(std::string_view, DecodeRules);
    const char* input;
    const char* wire_types;     // "null"
    const char* command_input;  // "unit value"
  } cases[] = {
      {&failure<Named>, R"({"name":null})", "invalid type: null, expected a string",
       "invalid type: unit value, expected a string"},
      {&failure<Named>, R"({"name":"n","tags":null})", "invalid type: null, expected a sequence",
       "invalid type: unit value, expected a sequence"},
      {&failure<Named>, "null", "invalid type: null, expected struct Named",
       "invalid type: unit value, expected struct Named"},
      {&failure<PageSize>, "null", "invalid type: null, expected string or map",
       "invalid type: unit value, expected string or map"},
      {&failure<Change>, R"({"op":null})", "invalid type: null, expected variant identifier",
       "invalid type: unit value, expected variant identifier"},
      {&failure<Change>, "null", "invalid type: null, expected internally tagged enum Change",
       "invalid type: unit value, expected internally tagged enum Change"},
      {&text_failure<Named>, R"({"name":null})", "invalid type: null, expected a string at line 1 column 12",
       "invalid type: unit value, expected a string at line 1 column 12"},
      {&text_failure<Change>, R"({"op":null})", "invalid type: null, expected variant identifier at line 1 column 10",
       "invalid type: unit value, expected variant identifier at line 1 column 10"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.decode_one(c.input, wire_type_rules), c.wire_types) << c.input;
    EXPECT_EQ(c.decode_one(c.input, command_input_rules), c.command_input) << c.input;
  }
}

TEST(JsonNullWord, StringDescriptionsEscapeAsTheWriterDoes) {
  EXPECT_EQ(failure<PutChange>(R"({"id":"a","pageKey":"p","size":"q\"b\\s\b\t\n\f\r\u0001\u001fé/"})",
                               command_input_rules),
            "invalid type: string \"q\\\"b\\\\s\\b\\t\\n\\f\\r\\u0001\\u001fé/\", expected i64");
}

TEST(JsonNewtypeVariants, ValueCarryingVariantNeedsItsValue) {
  EXPECT_TRUE(std::holds_alternative<OnePage>(*decode<BoardPrint>(Value("onePage"), command_input_rules)));
  EXPECT_TRUE(std::holds_alternative<OnePage>(*decode<BoardPrint>(*parse(R"({"onePage":null})"))));
  EXPECT_EQ(std::get<PageSize>(*decode<BoardPrint>(*parse(R"({"split":"a4"})"))), PageSize::A4);
  EXPECT_EQ(std::get<PageSize>(*decode_text<BoardPrint>(R"({"split":{"wide":null}})")), PageSize::Wide);

  const struct {
    const char* input;
    const char* message;
  } cases[] = {
      {R"("split")", "invalid type: unit variant, expected newtype variant"},
      {R"("twoPages")", "unknown variant `twoPages`, expected `onePage` or `split`"},
      {R"({"split":"A4"})", "unknown variant `A4`, expected one of `letter`, `a4`, `wide`"},
      {R"({"split":null})", "invalid type: unit value, expected string or map"},
      {R"({"onePage":1})", "invalid type: integer `1`, expected unit"},
      {R"({"onePage":null,"split":"a4"})", "invalid value: map, expected map with a single key"},
      {"null", "invalid type: unit value, expected string or map"},
      {"[]", "invalid type: sequence, expected string or map"},
  };
  for (const auto& c : cases) EXPECT_EQ(failure<BoardPrint>(c.input, command_input_rules), c.message) << c.input;
  EXPECT_EQ(text_failure<BoardPrint>(R"("split")", command_input_rules),
            "invalid type: unit variant, expected newtype variant at line 1 column 7");
  EXPECT_EQ(encode(BoardPrint{PageSize::Letter}), R"({"split":"letter"})");
  EXPECT_EQ(encode(BoardPrint{OnePage{}}), R"("onePage")");
}

TEST(JsonNormalisedMembers, RefusalIsTheMessageAloneInKeyOrder) {
  auto kept = decode<Request>(*parse(R"({"note":"hi","width":{"first":2,"last":5}})"), command_input_rules);
  ASSERT_TRUE(kept) << kept.error().message();
  EXPECT_EQ(kept->note, "hi!");
  EXPECT_EQ(kept->width.value, 3u);
  auto emptied = decode_text<Request>(R"({"note":"","width":[1,1]})");
  ASSERT_TRUE(emptied) << emptied.error().message();
  EXPECT_FALSE(emptied->note.has_value());
  auto absent = decode<Request>(*parse(R"({"width":[0,0]})"));
  ASSERT_TRUE(absent);
  EXPECT_FALSE(absent->note.has_value());

  const struct {
    const char* input;
    const char* message;
  } cases[] = {
      {R"({"note":"a\fb","width":[0,1]})", "Text contains a form feed."},
      // The first problem in key order wins: the refusal stands before the unknown key.
      {R"({"note":"\f","extra":1})", "Text contains a form feed."},
      {R"({"extra":1,"note":"\f"})", "unknown field `extra`, expected one of `note`, `width`, `flag`"},
      {R"({"note":5,"width":[0,1]})", "invalid type: integer `5`, expected a string"},
      {R"({"width":{"first":3,"last":1}})", "A span ends after it starts."},
      {R"({"width":{"first":3}})", "missing field `last`"},
      {R"({"width":null})", "invalid type: unit value, expected struct Span"},
      {R"(["\f",[0,1]])", "Text contains a form feed."},
      {R"([null,[2,1]])", "A span ends after it starts."},
  };
  for (const auto& c : cases) EXPECT_EQ(failure<Request>(c.input, command_input_rules), c.message) << c.input;
  EXPECT_EQ(text_failure<Request>(R"({"width":[3,1]})", command_input_rules),
            "A span ends after it starts. at line 1 column 14");
  EXPECT_EQ(encode(Request{std::nullopt, Width{4}, true}), R"({"note":null,"width":{"first":0,"last":4},"flag":true})");
}

TEST(JsonVariantUnknownKeys, SetAndVariantPoliciesAndUnitVariants) {
  // By default each variant's record refuses keys it does not have, listing its own keys only.
  EXPECT_EQ(failure<Change>(R"({"op":"delete_one","id":"a","pageKey":"p"})", command_input_rules),
            "unknown field `pageKey`, expected `id`");
  EXPECT_EQ(failure<Change>(R"({"op":"put","id":"a","pageKey":"p","size":1,"x":0})", command_input_rules),
            "unknown field `x`, expected one of `id`, `pageKey`, `size`");
  // A variant without members takes the tag alone and passes over everything else.
  EXPECT_TRUE(std::holds_alternative<ClearAll>(*decode<Change>(*parse(R"({"x":[1],"op":"clear","id":5})"))));
  EXPECT_TRUE(std::holds_alternative<ClearAll>(*decode_text<Change>(R"({"x":[1],"op":"clear","id":5})")));

  // The set ignores unknown keys; its "delete" variant refuses them.
  auto lenient = decode_text<LenientChange>(R"({"op":"put","id":"a","x":{"y":[1]},"pageKey":"p","size":2})");
  ASSERT_TRUE(lenient) << lenient.error().message();
  EXPECT_EQ(std::get<PutChange>(*lenient).size, 2);
  EXPECT_EQ(failure<LenientChange>(R"({"op":"delete","id":"a","pageKey":"p"})", command_input_rules),
            "unknown field `pageKey`, expected `id`");
  EXPECT_EQ(text_failure<LenientChange>(R"({"op":"delete","id":"a","pageKey":"p"})", command_input_rules),
            "unknown field `pageKey`, expected `id` at line 1 column 38");
}

TEST(JsonVariantNames, PositionalFailuresNameTheVariant) {
  const struct {
    std::string (*decode_one)(std::string_view, DecodeRules);
    const char* input;
    const char* message;
  } cases[] = {
      {&failure<Change>, R"(["put","a","p"])", "invalid length 2, expected struct variant Change::Put with 3 elements"},
      {&failure<Change>, R"(["delete_one"])",
       "invalid length 0, expected struct variant Change::DeleteOne with 1 element"},
      {&failure<Change>, R"(["delete_one","a","b"])", "invalid length 3, expected fewer elements in array"},
      {&failure<LenientChange>, R"(["put"])", "invalid length 0, expected struct variant LenientChange::Store with 3 elements"},
      {&text_failure<Change>, R"(["put","a"])",
       "invalid length 1, expected struct variant Change::Put with 3 elements at line 1 column 11"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.decode_one(c.input, command_input_rules), c.message) << c.input;
  auto put = decode<Change>(*parse(R"(["put","a","p",-4])"));
  ASSERT_TRUE(put);
  EXPECT_EQ(std::get<PutChange>(*put).size, -4);

  EXPECT_EQ(variant_display_name("study_guide"), "StudyGuide");
  EXPECT_EQ(variant_display_name("local-network"), "LocalNetwork");
  EXPECT_EQ(variant_display_name("documentPage"), "DocumentPage");
}

}  // namespace
}  // namespace tamrel::json::testing
