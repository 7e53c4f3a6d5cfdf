// Stored schedule times and the review outcome preview with a scripted scheduler.
#include "document_canonical/schedule_time.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace tamrel::document_canonical {
namespace {

constexpr std::int64_t i64_max = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t i64_min = std::numeric_limits<std::int64_t>::min();

TEST(ScheduleTime, ConvertsAndConvertsBack) {
  struct Case {
    std::int64_t ms;
    UtcDateTime expected;
  };
  const Case cases[] = {
      {-1, {{1969, 12, 31}, 86'399, 999'000'000}},
      {0, {{1970, 1, 1}, 0, 0}},
      {951'782'400'000, {{2000, 2, 29}, 0, 0}},
      {1'718'105'400'123, {{2024, 6, 11}, 41'400, 123'000'000}},
      {-62'135'596'800'000, {{1, 1, 1}, 0, 0}},
      {-62'135'596'800'001, {{0, 12, 31}, 86'399, 999'000'000}},
      {8'210'266'876'799'999, {{262'142, 12, 31}, 86'399, 999'000'000}},
      {-8'334'601'228'800'000, {{-262'143, 1, 1}, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ms);
    const auto converted = stored_schedule_time(c.ms, "review time");
    ASSERT_TRUE(converted.has_value());
    EXPECT_EQ(*converted, c.expected);
    EXPECT_EQ(schedule_time_to_unix_ms(*converted), c.ms);
  }
}

TEST(ScheduleTime, RefusesTimesOutsideTheCalendar) {
  for (const std::int64_t ms : {std::int64_t{8'210'266'876'800'000}, std::int64_t{-8'334'601'228'800'001},
                                std::int64_t{-8'334'601'315'200'000}, i64_max, i64_min}) {
    SCOPED_TRACE(ms);
    const auto converted = stored_schedule_time(ms, "card due time");
    ASSERT_FALSE(converted.has_value());
    EXPECT_EQ(converted.error(),
              CommandError("invalid_schedule_time", "The stored card due time is outside the supported date range."));
  }
  EXPECT_EQ(stored_schedule_time(i64_max, "last review time").error().message,
            "The stored last review time is outside the supported date range.");
}

struct ScriptedSchedule {
  int stability = 0;
};

TEST(ReviewPreview, AsksEveryRatingInOrder) {
  std::vector<std::uint8_t> asked;
  const ScriptedSchedule schedule{3};
  auto scheduler = [&](ScriptedSchedule state, std::uint8_t rating, std::int64_t now,
                       double retention) -> Result<std::int64_t> {
    asked.push_back(rating);
    EXPECT_EQ(state.stability, 3);
    EXPECT_DOUBLE_EQ(retention, 0.9);
    state.stability = -1;  // a copy: the caller's schedule must not change
    if (rating == 0) return now - 60'000;
    return now + 86'400'000LL * rating;
  };
  const auto previews = preview_review_outcomes(schedule, 1'000'000, 0.9, scheduler);
  ASSERT_TRUE(previews.has_value());
  EXPECT_EQ(schedule.stability, 3);
  EXPECT_EQ(asked, (std::vector<std::uint8_t>{0, 1, 2, 3}));
  ASSERT_EQ(previews->size(), 4u);
  EXPECT_EQ((*previews)[0], (ReviewOutcomePreview{ConfidenceRating::Wrong, 940'000, -60'000}));
  EXPECT_EQ((*previews)[3],
            (ReviewOutcomePreview{ConfidenceRating::VeryConfident, 1'000'000 + 259'200'000, 259'200'000}));
  EXPECT_EQ(json::encode(*previews), R"([{"outcome":"wrong","dueAt":940000,"intervalMs":-60000},)"
                                     R"({"outcome":"not_confident","dueAt":87400000,"intervalMs":86400000},)"
                                     R"({"outcome":"somewhat_confident","dueAt":173800000,"intervalMs":172800000},)"
                                     R"({"outcome":"very_confident","dueAt":260200000,"intervalMs":259200000}])");
}

TEST(ReviewPreview, IntervalsSaturate) {
  auto far = [](ScriptedSchedule, std::uint8_t rating, std::int64_t, double) -> Result<std::int64_t> {
    return rating == 0 ? i64_min : i64_max;
  };
  const auto previews = preview_review_outcomes(ScriptedSchedule{}, -1, 0.9, far);
  ASSERT_TRUE(previews.has_value());
  EXPECT_EQ((*previews)[1].interval_ms, i64_max);
  EXPECT_EQ((*previews)[0].interval_ms, i64_min + 1);
  const auto from_max = preview_review_outcomes(ScriptedSchedule{}, i64_max, 0.9, far);
  EXPECT_EQ((*from_max)[0].interval_ms, i64_min);
  EXPECT_EQ((*from_max)[1].interval_ms, 0);
}

TEST(ReviewPreview, FirstSchedulerErrorEndsThePreview) {
  std::vector<std::uint8_t> asked;
  auto failing = [&](ScriptedSchedule, std::uint8_t rating, std::int64_t now, double) -> Result<std::int64_t> {
    asked.push_back(rating);
    if (rating == 2) return fail("invalid_schedule", "The saved review schedule is invalid. The card was not changed.");
    return now;
  };
  const auto previews = preview_review_outcomes(ScriptedSchedule{}, 0, 0.9, failing);
  ASSERT_FALSE(previews.has_value());
  EXPECT_EQ(previews.error(),
            CommandError("invalid_schedule", "The saved review schedule is invalid. The card was not changed."));
  EXPECT_EQ(asked, (std::vector<std::uint8_t>{0, 1, 2}));
}

}  // namespace
}  // namespace tamrel::document_canonical
