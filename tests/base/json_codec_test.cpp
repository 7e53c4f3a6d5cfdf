// Record codec behaviour on both decoding roads: key matching, presence classes, the array
// form, numbers, enumerations of every form, the failure texts, and byte-stable encoding.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>

#include "base/json/json.h"

namespace tamrel::json::testing {
namespace {

struct DocumentOnly {
  std::string document_id;
  friend bool operator==(const DocumentOnly&, const DocumentOnly&) = default;
};
constexpr auto describe_json(For<DocumentOnly>) {
  return record<DocumentOnly>("DocumentOnly", required("documentId", &DocumentOnly::document_id));
}

struct Numbers {
  std::uint32_t count = 0;
  double weight = 0;
  std::uint8_t small = 0;
  std::int64_t offset = 0;
  std::uint64_t total = 0;
  friend bool operator==(const Numbers&, const Numbers&) = default;
};
constexpr auto describe_json(For<Numbers>) {
  return record<Numbers>("Numbers", defaulted("count", &Numbers::count),
                         defaulted("weight", &Numbers::weight), defaulted("small", &Numbers::small),
                         defaulted("offset", &Numbers::offset), defaulted("total", &Numbers::total));
}

struct Sized {
  std::uint64_t page = 0;
  friend bool operator==(const Sized&, const Sized&) = default;
};
constexpr auto describe_json(For<Sized>) {
  return record<Sized>("Sized", required<Usize>("page", &Sized::page));
}

// card (required), knowledgeUnitIds (defaulted), assessment (optional)
struct Generated {
  std::string card;
  std::vector<std::string> knowledge_unit_ids;
  std::optional<std::string> assessment;
  friend bool operator==(const Generated&, const Generated&) = default;
};
constexpr auto describe_json(For<Generated>) {
  return record<Generated>("Generated", required("card", &Generated::card),
                           defaulted("knowledgeUnitIds", &Generated::knowledge_unit_ids),
                           optional("assessment", &Generated::assessment));
}

struct Triple {
  std::string a;
  std::string b;
  std::string c;
  friend bool operator==(const Triple&, const Triple&) = default;
};
constexpr auto describe_json(For<Triple>) {
  return record<Triple>("X", required("a", &Triple::a), required("b", &Triple::b),
                        required("c", &Triple::c));
}

struct Term {
  std::string term;
  std::string definition;
  friend bool operator==(const Term&, const Term&) = default;
};
constexpr auto describe_json(For<Term>) {
  return record<Term>("StudyGuideTerm", required("term", &Term::term),
                      required("definition", &Term::definition));
}

struct Lenient {
  std::string id;
  std::optional<std::string> label;
  friend bool operator==(const Lenient&, const Lenient&) = default;
};
constexpr auto describe_json(For<Lenient>) {
  return record<Lenient>("Lenient", required("id", &Lenient::id), optional("label", &Lenient::label))
      .ignoring_unknown_keys();
}

struct Empty {
  friend bool operator==(const Empty&, const Empty&) = default;
};
constexpr auto describe_json(For<Empty>) { return record<Empty>("Empty"); }

enum class TargetKind { Document, Collection };
constexpr auto describe_json(For<TargetKind>) {
  return enumeration<TargetKind>("StudyTargetKind", {{TargetKind::Document, "document"},
                                                     {TargetKind::Collection, "collection"}});
}

enum class TaskKind { Flashcards, Tutor, Embeddings };
constexpr auto describe_json(For<TaskKind>) {
  return enumeration<TaskKind>("AiTaskKind", {{TaskKind::Flashcards, "flashcard_generation"},
                                              {TaskKind::Tutor, "tutor"},
                                              {TaskKind::Embeddings, "embeddings"}});
}

struct TextBlock {
  std::string text;
  friend bool operator==(const TextBlock&, const TextBlock&) = default;
};
constexpr auto describe_json(For<TextBlock>) {
  return record<TextBlock>("TextBlock", required("text", &TextBlock::text));
}
struct CheckBlock {
  std::string prompt;
  std::uint32_t points = 0;
  friend bool operator==(const CheckBlock&, const CheckBlock&) = default;
};
constexpr auto describe_json(For<CheckBlock>) {
  return record<CheckBlock>("CheckBlock", required("prompt", &CheckBlock::prompt),
                            defaulted("points", &CheckBlock::points));
}
struct Divider {
  friend bool operator==(const Divider&, const Divider&) = default;
};
using Block = std::variant<TextBlock, CheckBlock, Divider>;
constexpr auto describe_json(For<Block>) {
  return tagged<Block>("LessonBlock", "kind", variant<TextBlock>("text", "Text"),
                       variant<CheckBlock>("check", "Check"), unit_variant<Divider>("divider", "Divider"));
}

using NumberOrText = std::variant<std::uint32_t, std::string>;
}  // namespace
}  // namespace tamrel::json::testing

// A variant of standard types has no namespace of its own to be found in: it is described by
// specialising the description template.
template <>
struct tamrel::json::Description<tamrel::json::testing::NumberOrText> {
  static constexpr auto value = untagged<tamrel::json::testing::NumberOrText>("NumberOrText");
};

namespace tamrel::json::testing {
namespace {

using Change = std::variant<Divider, TextBlock>;
constexpr auto describe_json(For<Change>) {
  return single_key<Change>("Change", unit_variant<Divider>("clear", "Clear"),
                            variant<TextBlock>("set", "Set"));
}

struct Everything {
  std::string name;
  bool flag = false;
  std::optional<std::int32_t> maybe;
  std::vector<Term> terms;
  std::map<std::string, std::uint32_t> counts;
  std::array<double, 2> point{};
  std::tuple<std::string, std::int64_t> pair;
  Value extra;
  JsonText payload;
  TargetKind kind = TargetKind::Document;
  Block block;
  std::optional<Value> note;
  friend bool operator==(const Everything&, const Everything&) = default;
};
constexpr auto describe_json(For<Everything>) {
  return record<Everything>(
      "Everything", required("name", &Everything::name), defaulted("flag", &Everything::flag),
      optional("maybe", &Everything::maybe), defaulted("terms", &Everything::terms),
      defaulted("counts", &Everything::counts), defaulted("point", &Everything::point),
      defaulted("pair", &Everything::pair), defaulted("extra", &Everything::extra),
      defaulted("payload", &Everything::payload), defaulted("kind", &Everything::kind),
      defaulted("block", &Everything::block), optional("note", &Everything::note));
}

template <class T>
std::string value_road_failure(std::string_view text) {
  auto parsed = parse(text);
  EXPECT_TRUE(parsed) << text;
  if (!parsed) return "<unparsed>";
  auto decoded = decode<T>(*parsed);
  EXPECT_FALSE(decoded) << text;
  return decoded ? std::string("<decoded>") : decoded.error().message();
}

template <class T>
std::string text_road_failure(std::string_view text) {
  auto decoded = decode_text<T>(text);
  EXPECT_FALSE(decoded) << text;
  return decoded ? std::string("<decoded>") : decoded.error().message();
}

struct FailureCase {
  const char* input;
  const char* value_road;  // failure text from a parsed value
  const char* text_road;   // failure text straight from JSON text
};

TEST(JsonRecordKeys, FailureTextsOnBothRoads) {
  const FailureCase cases[] = {
      {R"({"documentId":"a","documentid":"b"})", "unknown field `documentid`, expected `documentId`",
       "unknown field `documentid`, expected `documentId` at line 1 column 30"},
      {R"({})", "missing field `documentId`", "missing field `documentId` at line 1 column 2"},
      {R"({"documentId":null})", "invalid type: null, expected a string",
       "invalid type: null, expected a string at line 1 column 18"},
      {R"({"documentId":5})", "invalid type: integer `5`, expected a string",
       "invalid type: integer `5`, expected a string at line 1 column 15"},
      {R"("doc")", "invalid type: string \"doc\", expected struct DocumentOnly",
       "invalid type: string \"doc\", expected struct DocumentOnly at line 1 column 5"},
      {R"([])", "invalid length 0, expected struct DocumentOnly with 1 element",
       "invalid length 0, expected struct DocumentOnly with 1 element at line 1 column 2"},
      {R"(["a","b"])", "invalid length 2, expected fewer elements in array",
       "trailing characters at line 1 column 6"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(value_road_failure<DocumentOnly>(c.input), c.value_road) << c.input;
    EXPECT_EQ(text_road_failure<DocumentOnly>(c.input), c.text_road) << c.input;
  }
}

TEST(JsonRecordKeys, RepeatedKeyMergesOnValueRoadAndFailsOnTextRoad) {
  const char* text = R"({"documentId":"a","documentId":"b"})";
  auto merged = decode<DocumentOnly>(*parse(text));
  ASSERT_TRUE(merged);
  EXPECT_EQ(merged->document_id, "b");
  EXPECT_EQ(text_road_failure<DocumentOnly>(text), "duplicate field `documentId` at line 1 column 30");
}

TEST(JsonRecordKeys, UnknownFieldListsEveryName) {
  EXPECT_EQ(value_road_failure<Triple>(R"({"d":1})"), "unknown field `d`, expected one of `a`, `b`, `c`");
  EXPECT_EQ(value_road_failure<Empty>(R"({"d":1})"), "unknown field `d`, there are no fields");
  // The unknown key is reported before a missing field, the missing one in declaration order.
  EXPECT_EQ(value_road_failure<Triple>(R"({"d":1})"), "unknown field `d`, expected one of `a`, `b`, `c`");
  EXPECT_EQ(value_road_failure<Triple>(R"({"b":"x"})"), "missing field `a`");
}

TEST(JsonRecordKeys, IgnoringRecordSkipsUnknownKeysUnread) {
  auto decoded = decode_text<Lenient>(R"({"ID":1,"id":"x","other":{"deep":[1,2,{"k":null}]}})");
  ASSERT_TRUE(decoded) << decoded.error().message();
  EXPECT_EQ(decoded->id, "x");
  // A skipped value on the text road must still be well-formed JSON.
  EXPECT_EQ(text_road_failure<Lenient>(R"({"id":"x","other":[1,}])"), "expected value at line 1 column 22");
  // ... and its strings are checked as if they were read.
  EXPECT_EQ(text_road_failure<Lenient>("{\"id\":\"a\",\"other\":\"\xff\xfe\"}"),
            "invalid unicode code point at line 1 column 22");
  EXPECT_EQ(text_road_failure<Lenient>(R"({"id":"a","other":"\uDC00"})"),
            "lone leading surrogate in hex escape at line 1 column 25");
  EXPECT_EQ(text_road_failure<Block>("{\"kind\":\"divider\",\"x\":\"\xff\"}"),
            "invalid unicode code point at line 1 column 25");
  // Unknown key and missing field together: the ignoring record reports the missing field.
  EXPECT_EQ(value_road_failure<Lenient>(R"({"zzz":1})"), "missing field `id`");
}

TEST(JsonRecordPresence, OptionalNullAndAbsentAreTheSame) {
  auto absent = decode_text<Generated>(R"({"card":"c"})");
  auto null = decode_text<Generated>(R"({"card":"c","assessment":null})");
  ASSERT_TRUE(absent);
  ASSERT_TRUE(null);
  EXPECT_EQ(*absent, *null);
  EXPECT_FALSE(absent->assessment.has_value());
  // null for a defaulted list is refused.
  EXPECT_EQ(value_road_failure<Generated>(R"({"card":"c","knowledgeUnitIds":null})"),
            "invalid type: null, expected a sequence");
}

TEST(JsonRecordArrayForm, ShortAndLongArrays) {
  const FailureCase cases[] = {
      {R"(["c"])", "invalid length 2, expected struct Generated with 3 elements",
       "invalid length 2, expected struct Generated with 3 elements at line 1 column 5"},
      {R"(["c",["k"],null,1])", "invalid length 4, expected fewer elements in array",
       "trailing characters at line 1 column 17"},
      {R"(["c",["k"],null,])", "invalid length 4, expected fewer elements in array",
       "trailing comma at line 1 column 17"},
  };
  for (const auto& c : cases) {
    if (std::string_view(c.input).ends_with(",]")) {
      EXPECT_EQ(text_road_failure<Generated>(c.input), c.text_road);
      continue;
    }
    EXPECT_EQ(value_road_failure<Generated>(c.input), c.value_road) << c.input;
    EXPECT_EQ(text_road_failure<Generated>(c.input), c.text_road) << c.input;
  }
  EXPECT_EQ(value_road_failure<Triple>(R"(["a","b"])"), "invalid length 2, expected struct X with 3 elements");
  EXPECT_EQ(value_road_failure<Term>("[]"), "invalid length 0, expected struct StudyGuideTerm with 2 elements");
  EXPECT_EQ(value_road_failure<Term>(R"(["a","b","c"])"), "invalid length 3, expected fewer elements in array");

  auto full = decode_text<Generated>(R"(["c",["k1","k2"],"a"])");
  ASSERT_TRUE(full);
  EXPECT_EQ(*full, (Generated{"c", {"k1", "k2"}, "a"}));
  auto with_null = decode<Generated>(*parse(R"(["c",[],null])"));
  ASSERT_TRUE(with_null);
  EXPECT_FALSE(with_null->assessment);
}

TEST(JsonNumbers, IntegerAndFloatMembers) {
  struct Case {
    const char* input;
    const char* failure;  // nullptr: decodes
  };
  const Case cases[] = {
      {R"({"count":7})", nullptr},
      {R"({"count":7.0})", "invalid type: floating point `7.0`, expected u32"},
      {R"({"count":-7})", "invalid value: integer `-7`, expected u32"},
      {R"({"count":4294967296})", "invalid value: integer `4294967296`, expected u32"},
      {R"({"count":1e3})", "invalid type: floating point `1000.0`, expected u32"},
      {R"({"count":"5"})", "invalid type: string \"5\", expected u32"},
      {R"({"small":300})", "invalid value: integer `300`, expected u8"},
      {R"({"total":-1})", "invalid value: integer `-1`, expected u64"},
      {R"({"offset":9223372036854775808})", "invalid value: integer `9223372036854775808`, expected i64"},
      {R"({"offset":-9223372036854775808})", nullptr},
      {R"({"total":18446744073709551615})", nullptr},
      {R"({"weight":7})", nullptr},
      {R"({"weight":-3})", nullptr},
      {R"({"weight":true})", "invalid type: boolean `true`, expected f64"},
  };
  for (const auto& c : cases) {
    auto from_value = decode<Numbers>(*parse(c.input));
    auto from_text = decode_text<Numbers>(c.input);
    if (c.failure == nullptr) {
      EXPECT_TRUE(from_value) << c.input;
      EXPECT_TRUE(from_text) << c.input;
      continue;
    }
    ASSERT_FALSE(from_value) << c.input;
    EXPECT_EQ(from_value.error().message(), c.failure);
    ASSERT_FALSE(from_text) << c.input;
    EXPECT_EQ(from_text.error().reason, c.failure);
    EXPECT_EQ(from_text.error().line, 1u);
  }
  EXPECT_EQ(decode<Numbers>(*parse(R"({"weight":7})"))->weight, 7.0);
  EXPECT_EQ(decode_text<Numbers>(R"({"offset":-9223372036854775808})")->offset,
            std::numeric_limits<std::int64_t>::min());
  EXPECT_EQ(value_road_failure<Sized>(R"({"page":3.0})"), "invalid type: floating point `3.0`, expected usize");
  EXPECT_EQ(value_road_failure<Sized>(R"({"page":-1})"), "invalid value: integer `-1`, expected usize");
}

TEST(JsonEnumerationByName, AcceptedShapesAndFailures) {
  EXPECT_EQ(decode<TargetKind>(Value("collection")), TargetKind::Collection);
  EXPECT_EQ(decode<TargetKind>(*parse(R"({"document": null})")), TargetKind::Document);
  EXPECT_EQ(decode_text<TargetKind>(R"({"document": null})"), TargetKind::Document);
  EXPECT_EQ(decode<TaskKind>(*parse(R"({"tutor": null})")), TaskKind::Tutor);

  const FailureCase cases[] = {
      {R"("Document")", "unknown variant `Document`, expected `document` or `collection`",
       "unknown variant `Document`, expected `document` or `collection` at line 1 column 10"},
      {"5", "invalid type: integer `5`, expected string or map", "expected value at line 1 column 1"},
      {R"({"document":1})", "invalid type: integer `1`, expected unit",
       "invalid type: integer `1`, expected unit at line 1 column 13"},
      {R"({"document":null,"collection":null})", "invalid value: map, expected map with a single key",
       "expected value at line 1 column 16"},
      {R"({})", "invalid value: map, expected map with a single key", "expected value at line 1 column 2"},
      {"null", "invalid type: null, expected string or map", "expected value at line 1 column 1"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(value_road_failure<TargetKind>(c.input), c.value_road) << c.input;
    EXPECT_EQ(text_road_failure<TargetKind>(c.input), c.text_road) << c.input;
  }
  EXPECT_EQ(value_road_failure<TaskKind>(R"({"tutor": 1})"), "invalid type: integer `1`, expected unit");
  EXPECT_EQ(value_road_failure<TaskKind>(R"("chat")"),
            "unknown variant `chat`, expected one of `flashcard_generation`, `tutor`, `embeddings`");
  EXPECT_EQ(encode(TaskKind::Embeddings), "\"embeddings\"");
  EXPECT_EQ(wire_name(TaskKind::Flashcards), "flashcard_generation");
}

TEST(JsonInternallyTagged, VariantsAndFailures) {
  auto text = decode_text<Block>(R"({"kind":"text","text":"hello"})");
  ASSERT_TRUE(text) << text.error().message();
  EXPECT_EQ(std::get<TextBlock>(*text).text, "hello");
  // The tag may come anywhere among the members.
  auto check = decode<Block>(*parse(R"({"prompt":"p","kind":"check","points":2})"));
  ASSERT_TRUE(check);
  EXPECT_EQ(std::get<CheckBlock>(*check), (CheckBlock{"p", 2}));
  // Array form: the tag first, then the members by position.
  auto positional = decode_text<Block>(R"(["check","p"])");
  ASSERT_TRUE(positional) << positional.error().message();
  EXPECT_EQ(std::get<CheckBlock>(*positional), (CheckBlock{"p", 0}));
  // A variant without members takes the tag alone and passes over other keys.
  auto divider = decode_text<Block>(R"({"kind":"divider","anything":[1,2]})");
  ASSERT_TRUE(divider);
  EXPECT_TRUE(std::holds_alternative<Divider>(*divider));

  const FailureCase cases[] = {
      {R"({"text":"x"})", "missing field `kind`", "missing field `kind` at line 1 column 12"},
      {R"({"kind":5})", "invalid type: integer `5`, expected variant identifier",
       "invalid type: integer `5`, expected variant identifier at line 1 column 9"},
      {R"({"kind":"quiz"})", "unknown variant `quiz`, expected one of `text`, `check`, `divider`",
       "unknown variant `quiz`, expected one of `text`, `check`, `divider` at line 1 column 14"},
      {R"({"kind":"text","text":"x","extra":1})",
       "unknown field `extra`, expected `text`", "unknown field `extra`, expected `text` at line 1 column 36"},
      {R"({"kind":"check"})", "missing field `prompt`", "missing field `prompt` at line 1 column 16"},
      {R"(["check"])", "invalid length 0, expected struct variant LessonBlock::Check with 2 elements",
       "invalid length 0, expected struct variant LessonBlock::Check with 2 elements at line 1 column 9"},
      {"true", "invalid type: boolean `true`, expected internally tagged enum LessonBlock",
       "invalid type: boolean `true`, expected internally tagged enum LessonBlock at line 1 column 4"},
      {"[]", "missing field `kind`", "missing field `kind` at line 1 column 2"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(value_road_failure<Block>(c.input), c.value_road) << c.input;
    EXPECT_EQ(text_road_failure<Block>(c.input), c.text_road) << c.input;
  }
  EXPECT_EQ(text_road_failure<Block>(R"({"kind":"text","kind":"text","text":"x"})"),
            "duplicate field `kind` at line 1 column 21");
  EXPECT_EQ(text_road_failure<Block>(R"({"kind":"text","text":"x","text":"y"})"),
            "duplicate field `text` at line 1 column 37");

  EXPECT_EQ(encode(Block{CheckBlock{"p", 3}}), R"({"kind":"check","prompt":"p","points":3})");
  EXPECT_EQ(encode(Block{Divider{}}), R"({"kind":"divider"})");
}

TEST(JsonUntagged, FirstMatchingVariantWins) {
  EXPECT_EQ(std::get<std::uint32_t>(*decode_text<NumberOrText>("12")), 12u);
  EXPECT_EQ(std::get<std::string>(*decode<NumberOrText>(Value("x"))), "x");
  EXPECT_EQ(value_road_failure<NumberOrText>("-1"), "data did not match any variant of untagged enum NumberOrText");
  EXPECT_EQ(text_road_failure<NumberOrText>(" [1, 2] "),
            "data did not match any variant of untagged enum NumberOrText at line 1 column 7");
  // A syntax error is reported as itself, not as a mismatch.
  EXPECT_EQ(text_road_failure<NumberOrText>("[1,"), "EOF while parsing a value at line 1 column 3");
  EXPECT_EQ(encode(NumberOrText{std::string("a")}), "\"a\"");
}

TEST(JsonSingleKey, StringAndObjectForms) {
  EXPECT_TRUE(std::holds_alternative<Divider>(*decode<Change>(Value("clear"))));
  auto set = decode_text<Change>(R"({"set":{"text":"t"}})");
  ASSERT_TRUE(set) << set.error().message();
  EXPECT_EQ(std::get<TextBlock>(*set).text, "t");
  EXPECT_EQ(value_road_failure<Change>(R"({"set":{"text":"t"},"clear":null})"),
            "invalid value: map, expected map with a single key");
  EXPECT_EQ(value_road_failure<Change>(R"("unset")"), "unknown variant `unset`, expected `clear` or `set`");
  EXPECT_EQ(encode(Change{TextBlock{"t"}}), R"({"set":{"text":"t"}})");
  EXPECT_EQ(encode(Change{Divider{}}), R"("clear")");
}

TEST(JsonContainers, FixedArraysTuplesAndMaps) {
  EXPECT_EQ(value_road_failure<Everything>(R"({"name":"n","point":[1]})"),
            "invalid length 1, expected an array of length 2");
  EXPECT_EQ(value_road_failure<Everything>(R"({"name":"n","point":[1,2,3]})"),
            "invalid length 3, expected fewer elements in array");
  EXPECT_EQ(text_road_failure<Everything>(R"({"name":"n","point":[1,2,3]})"),
            "trailing characters at line 1 column 26");
  EXPECT_EQ(value_road_failure<Everything>(R"({"name":"n","pair":["a"]})"),
            "invalid length 1, expected a tuple of size 2");
  EXPECT_EQ(value_road_failure<Everything>(R"({"name":"n","counts":[]})"),
            "invalid type: sequence, expected a map");
  EXPECT_EQ(value_road_failure<Everything>(R"({"name":"n","counts":{"a":-1}})"),
            "invalid value: integer `-1`, expected u32");
  EXPECT_EQ(value_road_failure<Everything>(R"({"name":"n","terms":[{"term":"t","definition":"d"},{"term":"t"}]})"),
            "missing field `definition`");
  // An optional free value can never hold null.
  auto note = decode_text<Everything>(R"({"name":"n","note":null,"extra":null})");
  ASSERT_TRUE(note);
  EXPECT_FALSE(note->note.has_value());
  EXPECT_TRUE(note->extra.is_null());
}

TEST(JsonEncoding, RoundTripsEveryMemberKind) {
  Everything e;
  e.name = "tab\there \"quoted\" /slash é";
  e.flag = true;
  e.maybe = -5;
  e.terms = {{"a", "b"}, {"c", "d"}};
  e.counts = {{"z", 1}, {"a", 2}};
  e.point = {0.25, 1e16};
  e.pair = {"p", -9};
  e.extra = *parse(R"({"b":1,"a":[true,null,1.5]})");
  e.payload = JsonText{R"({"x":1})"};
  e.kind = TargetKind::Collection;
  e.block = CheckBlock{"q", 4};
  e.note = Value("n");
  const std::string text = encode(e);
  EXPECT_EQ(text,
            "{\"name\":\"tab\\there \\\"quoted\\\" /slash é\",\"flag\":true,\"maybe\":-5,"
            "\"terms\":[{\"term\":\"a\",\"definition\":\"b\"},{\"term\":\"c\",\"definition\":\"d\"}],"
            "\"counts\":{\"a\":2,\"z\":1},\"point\":[0.25,1e16],\"pair\":[\"p\",-9],"
            "\"extra\":{\"b\":1,\"a\":[true,null,1.5]},\"payload\":\"{\\\"x\\\":1}\","
            "\"kind\":\"collection\",\"block\":{\"kind\":\"check\",\"prompt\":\"q\",\"points\":4},"
            "\"note\":\"n\"}");
  auto from_text = decode_text<Everything>(text);
  ASSERT_TRUE(from_text) << from_text.error().message();
  EXPECT_EQ(*from_text, e);
  auto from_value = decode<Everything>(to_value(e));
  ASSERT_TRUE(from_value) << from_value.error().message();
  EXPECT_EQ(*from_value, e);

  // Optional members that are none are written as null.
  Generated g{"c", {}, std::nullopt};
  EXPECT_EQ(encode(g), R"({"card":"c","knowledgeUnitIds":[],"assessment":null})");
}

struct Sparse {
  std::optional<std::string> label;
  std::vector<int> items;
  std::string always;
};
constexpr auto describe_json(For<Sparse>) {
  return record<Sparse>("Sparse", optional("label", &Sparse::label).omit_when_none(),
                        defaulted("items", &Sparse::items).omit_when_empty(),
                        encode_only("always", &Sparse::always));
}

TEST(JsonEncoding, OmittedAndEncodeOnlyMembers) {
  EXPECT_EQ(encode(Sparse{}), R"({"always":""})");
  EXPECT_EQ(encode(Sparse{"l", {1}, "x"}), R"({"label":"l","items":[1],"always":"x"})");
  // An encode-only member is not part of the decoded key list.
  EXPECT_EQ(value_road_failure<Sparse>(R"({"always":"x"})"), "unknown field `always`, expected `label` or `items`");
}

struct Checked {
  std::uint32_t low = 0;
  std::uint32_t high = 0;
};
std::optional<std::string> check_range(const Checked& c) {
  if (c.low > c.high) return std::string("low must not exceed high");
  return std::nullopt;
}
constexpr auto describe_json(For<Checked>) {
  return record<Checked>("Checked", required("low", &Checked::low), required("high", &Checked::high))
      .checked_by(&check_range);
}

TEST(JsonRecordChecks, RecordCheckRunsAfterMembers) {
  EXPECT_TRUE(decode_text<Checked>(R"({"low":1,"high":2})"));
  EXPECT_EQ(text_road_failure<Checked>(R"({"low":3,"high":2})"), "low must not exceed high at line 1 column 18");
  EXPECT_EQ(value_road_failure<Checked>(R"([3,2])"), "low must not exceed high");
}

TEST(JsonRecordLists, WholeListOrNothing) {
  using Terms = std::vector<Term>;
  auto ok = decode_text<Terms>(R"([ ["a","b"], {"term":"c","definition":"d"} ])");
  ASSERT_TRUE(ok) << ok.error().message();
  EXPECT_EQ(ok->size(), 2u);
  EXPECT_TRUE(decode_text<Terms>("[ ]")->empty());
  EXPECT_EQ(text_road_failure<Terms>("[,]"), "expected value at line 1 column 2");
  EXPECT_EQ(text_road_failure<Terms>(R"([["a","b"],])"), "trailing comma at line 1 column 12");
  EXPECT_EQ(text_road_failure<Terms>("null"), "invalid type: null, expected a sequence at line 1 column 4");
  EXPECT_EQ(text_road_failure<Terms>(R"([["a","b"],["a","b","c"]])"), "trailing characters at line 1 column 21");
  EXPECT_EQ(text_road_failure<Terms>(R"([["a","b"],["a"])"),
            "invalid length 1, expected struct StudyGuideTerm with 2 elements at line 1 column 16");
  EXPECT_EQ(text_road_failure<Terms>(R"([["a","b"])"), "EOF while parsing a list at line 1 column 10");

  // The caller's list is untouched by a failed decode.
  Terms kept = {{"keep", "me"}};
  ValueDecodeState state;
  Value bad = *parse(R"([{"term":"x","definition":"y"},{"term":1}])");
  ValueSource source(bad, state);
  EXPECT_FALSE(Codec<Terms>::decode(source, kept));
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(kept[0].term, "keep");
}

}  // namespace
}  // namespace tamrel::json::testing
