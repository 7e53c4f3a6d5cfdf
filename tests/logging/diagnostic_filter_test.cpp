// The filter grammar, target normalisation, admission by the longest matching target, and the
// store's answers before installation and after poisoning.
#include "logging/diagnostic_filter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "diagnostic_filter_fixture.h"

namespace tamrel {
namespace {

using Level = DiagnosticFilterLevel;
using filter_testing::DiagnosticFilter;

TEST_F(DiagnosticFilter, ParsesDefaultLevelEntriesAndText) {
  const struct {
    std::string text;
    Level default_level;
    std::vector<DiagnosticFilterEntry> entries;
    std::string kept_text;
  } cases[] = {
      {"", Level::info, {}, "info"},
      {" \t ", Level::info, {}, "info"},
      {"warn,database=debug", Level::warn, {{"tamrel.database", Level::debug}}, "warn,database=debug"},
      {"database=trace", Level::warn, {{"tamrel.database", Level::trace}}, "database=trace"},
      {",,", Level::info, {}, ",,"},
      {"debug,ai=error,ai.gateway=trace",
       Level::debug,
       {{"tamrel.ai.gateway", Level::trace}, {"tamrel.ai", Level::error}},
       "debug,ai=error,ai.gateway=trace"},
      {" Warning ", Level::warn, {}, "Warning"},
      {"tamrel.ai=debug,ai.gateway=error",
       Level::warn,
       {{"tamrel.ai.gateway", Level::error}, {"tamrel.ai", Level::debug}},
       "tamrel.ai=debug,ai.gateway=error"},
      {"a=debug,a=error", Level::warn, {{"tamrel.a", Level::debug}, {"tamrel.a", Level::error}}, "a=debug,a=error"},
      {"off", Level::off, {}, "off"},
      {"off,tamrel.database=error", Level::off, {{"tamrel.database", Level::error}}, "off,tamrel.database=error"},
      {"info, TRACE ,x = Warning", Level::trace, {{"tamrel.x", Level::warn}}, "info, TRACE ,x = Warning"},
  };
  for (const auto& c : cases) {
    const auto filter = parse_diagnostic_filter(c.text);
    ASSERT_TRUE(filter.has_value()) << c.text << ": " << filter.error();
    EXPECT_EQ(filter->default_level, c.default_level) << c.text;
    EXPECT_EQ(filter->entries, c.entries) << c.text;
    EXPECT_EQ(filter->text, c.kept_text) << c.text;
  }
}

TEST_F(DiagnosticFilter, RefusesWithTheParserTexts) {
  const struct {
    std::string text;
    std::string error;
  } cases[] = {
      {"=debug", "Invalid diagnostic target."},
      {"database=loud", "Unsupported diagnostic level in filter entry: database=loud"},
      {"loud", "Unsupported diagnostic filter entry: loud"},
      {"warn,  loud  ,info", "Unsupported diagnostic filter entry: loud"},
      {"data base=info", "Invalid diagnostic target."},
      {"database=", "Unsupported diagnostic level in filter entry: database="},
      {"a=b=c", "Unsupported diagnostic level in filter entry: a=b=c"},
  };
  for (const auto& c : cases) {
    const auto filter = parse_diagnostic_filter(c.text);
    ASSERT_FALSE(filter.has_value()) << c.text;
    EXPECT_EQ(filter.error(), c.error) << c.text;
  }
}

TEST_F(DiagnosticFilter, NormalizesTargets) {
  const std::string long_body(121, 'a');  // 128 bytes with the prefix
  const struct {
    std::string text;
    std::string normalized;  // empty: refused
  } cases[] = {
      {"Database::Open", "tamrel.database.open"},
      {"tamrel", "tamrel"},
      {"tamrelx", "tamrel.tamrelx"},
      {"TAMREL.AI", "tamrel.ai"},
      {"  Study::Guide\n", "tamrel.study.guide"},
      {"ai-gateway_v2", "tamrel.ai-gateway_v2"},
      {long_body, "tamrel." + long_body},
      {long_body + "a", ""},  // 129 bytes after the prefix
      {"tamrel." + long_body, "tamrel." + long_body},
      {"tamrel." + long_body + "a", ""},
      {"", ""},
      {" \u3000 ", ""},
      {"a b", ""},
      {"a:b", ""},
      {"caf\u00e9", ""},
  };
  for (const auto& c : cases) {
    const auto normalized = normalize_diagnostic_target(c.text);
    if (c.normalized.empty()) {
      ASSERT_FALSE(normalized.has_value()) << c.text;
      EXPECT_EQ(normalized.error(), "Invalid diagnostic target.");
    } else {
      ASSERT_TRUE(normalized.has_value()) << c.text;
      EXPECT_EQ(*normalized, c.normalized);
    }
  }
}

TEST_F(DiagnosticFilter, ParsesLevelWords) {
  const struct {
    std::string word;
    std::optional<Level> level;
  } cases[] = {
      {"off", Level::off},    {" ERROR ", Level::error}, {"Warn", Level::warn},   {"warning", Level::warn},
      {"info", Level::info},  {"debug", Level::debug},   {"TRACE", Level::trace}, {"", std::nullopt},
      {"verbose", std::nullopt}, {"warnings", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_diagnostic_level(c.word), c.level) << c.word;
}

TEST_F(DiagnosticFilter, AdmitsByTheLongestMatchingTarget) {
  const struct {
    std::string filter;
    DiagnosticLevel level;
    std::string target;
    bool admitted;
  } cases[] = {
      {"warn,tamrel.ai=debug", DiagnosticLevel::debug, "tamrel.ai.gateway", true},
      {"warn,tamrel.ai=debug", DiagnosticLevel::debug, "tamrel.ai", true},
      {"warn,tamrel.ai=debug", DiagnosticLevel::debug, "tamrel.aifoo", false},
      {"warn,tamrel.ai=debug", DiagnosticLevel::info, "tamrel.database", false},
      {"warn,tamrel.ai=debug", DiagnosticLevel::warn, "tamrel.database", true},
      {"warn,tamrel.ai=debug", DiagnosticLevel::trace, "tamrel.ai.gateway", false},
      {"tamrel.ai=debug,ai.gateway=error", DiagnosticLevel::debug, "tamrel.ai.gateway", false},
      {"tamrel.ai=debug,ai.gateway=error", DiagnosticLevel::error, "tamrel.ai.gateway.http", true},
      {"tamrel.ai=debug,ai.gateway=error", DiagnosticLevel::debug, "tamrel.ai.providers", true},
      {"a=debug,a=error", DiagnosticLevel::debug, "tamrel.a", true},
      {"off", DiagnosticLevel::error, "tamrel.app", false},
      {"off,tamrel.database=error", DiagnosticLevel::error, "tamrel.database", true},
      {"off,tamrel.database=error", DiagnosticLevel::error, "tamrel.database.open", true},
      {"off,tamrel.database=error", DiagnosticLevel::warn, "tamrel.database", false},
      {"off,tamrel.database=error", DiagnosticLevel::error, "tamrel.app", false},
      {"error,tamrel=trace", DiagnosticLevel::trace, "tamrel.anything", true},
      {"trace,database=off", DiagnosticLevel::error, "tamrel.database.open", false},
  };
  for (const auto& c : cases) {
    const auto filter = parse_diagnostic_filter(c.filter);
    ASSERT_TRUE(filter.has_value());
    EXPECT_EQ(filter->admits(c.level, c.target), c.admitted)
        << c.filter << " / " << diagnostic_level_word(c.level) << " " << c.target;
  }
}

TEST_F(DiagnosticFilter, StoreActsAsTheDefaultUntilInstalledAndOnceFirstInstalledKeepsIt) {
  DiagnosticFilterStore store;
  EXPECT_TRUE(store.allows(DiagnosticLevel::info, "tamrel.app"));
  EXPECT_FALSE(store.allows(DiagnosticLevel::debug, "tamrel.app"));
  EXPECT_EQ(store.current_text(), "info");

  ASSERT_TRUE(store.apply(" debug ").has_value());
  EXPECT_TRUE(store.allows(DiagnosticLevel::debug, "tamrel.app"));
  EXPECT_EQ(store.current_text(), "debug");

  // Start-up installs only when nothing is installed yet.
  store.install_if_absent(*parse_diagnostic_filter("error"));
  EXPECT_EQ(store.current_text(), "debug");

  // A refused text changes nothing.
  EXPECT_EQ(store.apply("debug,x=loud").error(), "Unsupported diagnostic level in filter entry: x=loud");
  EXPECT_EQ(store.current_text(), "debug");

  DiagnosticFilterStore fresh;
  fresh.install_if_absent(*parse_diagnostic_filter("error"));
  EXPECT_EQ(fresh.current_text(), "error");
  EXPECT_FALSE(fresh.allows(DiagnosticLevel::warn, "tamrel.app"));
}

TEST_F(DiagnosticFilter, LockFreeRefusalFollowsTheMostVerboseEntry) {
  // Refusals that skip the lock must never refuse what some entry of the filter admits.
  DiagnosticFilterStore store;
  EXPECT_FALSE(store.may_admit(DiagnosticLevel::debug));
  ASSERT_TRUE(store.apply("error,tamrel.ai=trace").has_value());
  EXPECT_TRUE(store.may_admit(DiagnosticLevel::trace));
  EXPECT_TRUE(store.allows(DiagnosticLevel::trace, "tamrel.ai.gateway"));
  EXPECT_FALSE(store.allows(DiagnosticLevel::trace, "tamrel.app"));
  ASSERT_TRUE(store.apply("info").has_value());
  EXPECT_FALSE(store.may_admit(DiagnosticLevel::debug));
  EXPECT_FALSE(store.allows(DiagnosticLevel::debug, "tamrel.ai.gateway"));
  ASSERT_TRUE(store.apply("off,tamrel.database=debug").has_value());
  EXPECT_TRUE(store.allows(DiagnosticLevel::debug, "tamrel.database.connection"));
  EXPECT_FALSE(store.allows(DiagnosticLevel::error, "tamrel.app"));
}

TEST_F(DiagnosticFilter, PoisonedStoreReadsAsTheDefaultAndRefusesChanges) {
  DiagnosticFilterStore store;
  ASSERT_TRUE(store.apply("off").has_value());
  store.poison_for_testing();
  EXPECT_TRUE(store.allows(DiagnosticLevel::info, "tamrel.app"));
  EXPECT_FALSE(store.allows(DiagnosticLevel::debug, "tamrel.app"));
  EXPECT_EQ(store.current_text(), "info");
  EXPECT_EQ(store.apply("trace").error(), "The diagnostic filter lock is unavailable.");
  // Parsing still comes first: a bad text answers its own error.
  EXPECT_EQ(store.apply("loud").error(), "Unsupported diagnostic filter entry: loud");
}

}  // namespace
}  // namespace tamrel
