// Source locators: normalisation, validation against a document, the identity text, and the
// JSON form written and read.
#include "document_canonical/source_locator.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tamrel::document_canonical {
namespace {

constexpr std::string_view locator_code = "invalid_document_source_locator";

SourceLocator pages(std::vector<std::int64_t> numbers) {
  return SourceLocator{SourceUnitKind::Page, std::move(numbers), std::nullopt, {}, std::nullopt};
}

TEST(SourceLocator, NormalisationSortsCleansAndRefuses) {
  auto normalized = normalize_source_locator(SourceUnitKind::Slide, {3, 1, 3}, std::string(" \t\x01 Intro\x7f "),
                                             {"b", " a ", "b"}, TimeRangeMs{5000, 5001});
  ASSERT_TRUE(normalized.has_value());
  EXPECT_EQ(*normalized, (SourceLocator{SourceUnitKind::Slide, {1, 3}, "Intro", {"a", "b"}, TimeRangeMs{5000, 5001}}));

  const auto label_of_controls =
      normalize_source_locator(SourceUnitKind::Page, {1}, std::string("  \x01\x02\n "), {}, {});
  ASSERT_TRUE(label_of_controls.has_value());
  EXPECT_FALSE(label_of_controls->section_label.has_value());

  // 256 identities, all the same, are within the limit before cleaning and become one.
  const auto same = normalize_source_locator(SourceUnitKind::Page, {1}, {}, std::vector<std::string>(256, "fig"), {});
  ASSERT_TRUE(same.has_value());
  EXPECT_EQ(same->asset_ids, std::vector<std::string>{"fig"});

  struct Case {
    std::string name;
    std::vector<std::int64_t> numbers;
    std::vector<std::string> assets;
    std::optional<TimeRangeMs> time;
    CommandError error;
  };
  const std::vector<Case> cases = {
      {"0 and 2",
       {0, 2},
       {},
       {},
       {std::string(locator_code), "A document source locator must contain at least one positive source-unit number."}},
      {"no numbers",
       {},
       {},
       {},
       {std::string(locator_code), "A document source locator must contain at least one positive source-unit number."}},
      {"257 identical identities",
       {1},
       std::vector<std::string>(257, "fig"),
       {},
       {std::string(locator_code), "A document source locator references too many visual assets."}},
      {"identity with a space",
       {1},
       {"fig 1"},
       {},
       {"invalid_document_asset_identity", "A document asset has an invalid stable identity."}},
      {"identity of control characters only",
       {1},
       {"\x01\x02"},
       {},
       {"invalid_document_asset_identity", "A document asset has an invalid stable identity."}},
      {"5000 to 5000",
       {1},
       {},
       TimeRangeMs{5000, 5000},
       {std::string(locator_code), "A timed document source locator must end after it starts."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto result = normalize_source_locator(SourceUnitKind::Page, c.numbers, {}, c.assets, c.time);
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error(), c.error);
  }
}

TEST(SourceLocator, ValidationAgainstTheDocument) {
  EXPECT_TRUE(validate_source_locator(pages({3, 1, 3}), 3).has_value());  // order and repeats are not checked
  struct Case {
    std::string name;
    SourceLocator locator;
    std::uint64_t unit_count;
    CommandError error;
  };
  SourceLocator timed = pages({1});
  timed.time_range_ms = TimeRangeMs{9, 3};
  SourceLocator crowded = pages({1});
  crowded.asset_ids.assign(257, "a");
  SourceLocator bad_asset = pages({1});
  bad_asset.asset_ids = {""};
  const std::vector<Case> cases = {
      {"unit 4 of 3",
       pages({4}),
       3,
       {std::string(locator_code), "A semantic source referenced a unit outside the document."}},
      {"no units in the document",
       pages({0}),
       0,
       {"invalid_document_source", "A document source must contain at least one source unit."}},
      {"no numbers",
       pages({}),
       3,
       {std::string(locator_code), "A document source locator has invalid source-unit numbers."}},
      {"number 0",
       pages({2, 0}),
       3,
       {std::string(locator_code), "A document source locator has invalid source-unit numbers."}},
      {"time range backwards",
       timed,
       3,
       {std::string(locator_code), "A timed document source locator must end after it starts."}},
      {"257 assets",
       crowded,
       3,
       {std::string(locator_code), "A document source locator references too many visual assets."}},
      {"empty asset identity",
       bad_asset,
       3,
       {"invalid_document_asset_identity", "A document asset has an invalid stable identity."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto result = validate_source_locator(c.locator, c.unit_count);
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error(), c.error);
  }
}

TEST(SourceLocator, IdentityText) {
  SourceLocator locator{SourceUnitKind::Page, {7, 8, 9}, "Ignored", {"a", "b"}, std::nullopt};
  EXPECT_EQ(describe_generation_window_source(locator), "page:7,8,9|time=none|assets=a,b");
  EXPECT_EQ(describe_generation_window_source(SourceLocator{SourceUnitKind::Chapter, {}, {}, {}, {}}),
            "chapter:|time=none|assets=");
  EXPECT_EQ(describe_generation_window_source(
                SourceLocator{SourceUnitKind::TimeSegment, {2}, {}, {"clip"}, TimeRangeMs{1500, 9000}}),
            "time_segment:2|time=1500-9000|assets=clip");
}

TEST(SourceLocator, WrittenFormHasFiveKeysInOrder) {
  const SourceLocator plain = pages({1, 3});
  const std::string expected =
      R"({"unitKind":"page","unitNumbers":[1,3],"sectionLabel":null,"assetIds":[],"timeRangeMs":null})";
  std::string text;
  write_source_locator_json(text, plain);
  EXPECT_EQ(text, expected);
  EXPECT_EQ(json::write(serialize_source_locator(plain)), expected);

  const SourceLocator full{
      SourceUnitKind::TimeSegment, {2}, "Intro \"1\"", {"a", "b"}, TimeRangeMs{0, 18446744073709551615ULL}};
  text.clear();
  write_source_locator_json(text, full);
  EXPECT_EQ(
      text,
      R"({"unitKind":"time_segment","unitNumbers":[2],"sectionLabel":"Intro \"1\"","assetIds":["a","b"],"timeRangeMs":{"start":0,"end":18446744073709551615}})");
  EXPECT_EQ(json::write(serialize_source_locator(full)), text);
  EXPECT_EQ(read_source_locator_json(text), full);
  EXPECT_EQ(read_source_locator_value(serialize_source_locator(full)), full);
}

TEST(SourceLocator, ReaderTakesObjectsStrictly) {
  EXPECT_EQ(read_source_locator_json(R"({"unitNumbers":[2],"unitKind":"slide"})"),
            (SourceLocator{SourceUnitKind::Slide, {2}, std::nullopt, {}, std::nullopt}));
  EXPECT_EQ(
      read_source_locator_json(R"({"unitKind":"page","unitNumbers":[-4],"sectionLabel":null,"timeRangeMs":null})"),
      pages({-4}));  // the reader checks types; validation checks values

  for (const std::string_view refused : {
           R"([ "page", [1], null, [], null ])",
           R"("page")",
           "null",
           R"({"unitKind":"page","unitNumbers":[1],"extra":1})",
           R"({"unitKind":"page"})",
           R"({"unitNumbers":[1]})",
           R"({"unitKind":"block","unitNumbers":[1]})",
           R"({"unitKind":"Page","unitNumbers":[1]})",
           R"({"unitKind":{"page":null},"unitNumbers":[1]})",
           R"({"unitKind":"page","unitNumbers":[1.5]})",
           R"({"unitKind":"page","unitNumbers":null})",
           R"({"unitKind":"page","unitNumbers":[1],"assetIds":null})",
           R"({"unitKind":"page","unitNumbers":[1],"timeRangeMs":[1,2]})",
           R"({"unitKind":"page","unitNumbers":[1],"timeRangeMs":{"start":1}})",
           R"({"unitKind":"page","unitNumbers":[1],"timeRangeMs":{"start":-1,"end":2}})",
       }) {
    SCOPED_TRACE(std::string(refused));
    EXPECT_FALSE(read_source_locator_json(refused).has_value());
    if (const auto value = json::parse(refused)) {
      EXPECT_FALSE(read_source_locator_value(*value).has_value());
    }
  }
  // A repeated key is refused in text; a parsed value cannot hold one.
  EXPECT_FALSE(read_source_locator_json(R"({"unitKind":"page","unitNumbers":[1],"unitNumbers":[2]})").has_value());
  const auto failure = read_source_locator_json(R"({"unitKind":"page","unitNumbers":[1],"extra":1})");
  ASSERT_FALSE(failure.has_value());
  EXPECT_NE(failure.error().message().find("unknown field `extra`"), std::string::npos) << failure.error().message();
}

}  // namespace
}  // namespace tamrel::document_canonical
