// Fresh identifiers for new template fields and rules, and the check of every identifier.
#include "startup/template_identifiers.h"

#include <gtest/gtest.h>

#include <vector>

namespace tamrel {
namespace {

struct Field {
  std::optional<std::string> id;
};
struct Rule {
  std::optional<std::string> id;
};

bool is_fresh(const std::optional<std::string>& id) {
  return id && id->size() == 32 && id->find_first_not_of("0123456789abcdef") == std::string::npos;
}

TEST(TemplateIdentifiers, MissingIdentifiersAreFilledAndEveryIdentifierIsChecked) {
  auto connection = sqlite::open_in_memory_connection();
  ASSERT_TRUE(connection.has_value());
  const std::string upper(32, 'A');
  struct Case {
    const char* name;
    std::vector<Field> fields;
    std::vector<Rule> rules;
    std::optional<std::string> refusal;
  };
  const std::vector<Case> cases = {
      {"kept and fresh", {{upper}, {std::nullopt}}, {{std::nullopt}}, std::nullopt},
      {"rule of 31", {{upper}}, {{std::string(31, 'a')}}, "The template rule identifier is invalid."},
      {"rule of 33", {{upper}}, {{std::string(33, 'a')}}, "The template rule identifier is invalid."},
      {"field with a non-hex letter", {{std::string(31, 'a') + "g"}}, {}, "The template field identifier is invalid."},
  };
  for (Case each : cases) {
    SCOPED_TRACE(each.name);
    const auto assigned = assign_template_identifiers(*connection, std::span<Field>(each.fields),
                                                      std::span<Rule>(each.rules));
    if (!each.refusal) {
      ASSERT_TRUE(assigned.has_value());
      EXPECT_EQ(each.fields[0].id, upper);
      EXPECT_TRUE(is_fresh(each.fields[1].id));
      EXPECT_TRUE(is_fresh(each.rules[0].id));
      EXPECT_NE(each.fields[1].id, each.rules[0].id);
    } else {
      ASSERT_FALSE(assigned.has_value());
      EXPECT_EQ(assigned.error(), CommandError("invalid_identifier", *each.refusal));
    }
  }
}

TEST(TemplateIdentifiers, TheFirstFailureStopsAndEarlierEntriesKeepWhatTheyGot) {
  auto connection = sqlite::open_in_memory_connection();
  ASSERT_TRUE(connection.has_value());
  std::vector<Field> fields = {{std::nullopt}, {std::string("bad")}, {std::nullopt}};
  std::vector<Rule> rules = {{std::nullopt}};
  EXPECT_FALSE(assign_template_identifiers(*connection, std::span<Field>(fields), std::span<Rule>(rules)));
  EXPECT_TRUE(is_fresh(fields[0].id));
  EXPECT_EQ(fields[2].id, std::nullopt);
  EXPECT_EQ(rules[0].id, std::nullopt);
}

TEST(TemplateIdentifiers, AnEmptyTemplateNeverTouchesTheDatabase) {
  sqlite::Connection unusable(nullptr);
  EXPECT_TRUE(assign_template_identifiers(unusable, std::span<Field>(), std::span<Rule>()).has_value());
}

}  // namespace
}  // namespace tamrel
