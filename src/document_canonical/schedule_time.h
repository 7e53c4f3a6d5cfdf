// Stored schedule times and the review outcome preview of a practice card.
//
// The library stores schedule times as signed milliseconds since the Unix epoch; the scheduler
// works with UTC calendar date-times. stored_schedule_time converts one and refuses a time the
// calendar (years -262,143 to 262,142, a signed 32-bit day count) cannot represent, with a
// message that names the stored time ("review time", "card due time", "last review time").
//
// preview_review_outcomes asks the scheduler, for each of the four confidence ratings in order,
// what due time a copy of the card's schedule would get, and answers the four entries or the
// first error. The scheduler is passed in (the production caller passes the spaced-repetition
// scheduler; tests pass a scripted one), so this module does not depend on it.
// Pure; any thread.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "base/command_error.h"
#include "base/json/json.h"
#include "document_canonical/json_words.h"

namespace tamrel::document_canonical {

struct CivilDate {
  std::int32_t year = 1970;  // proleptic Gregorian; year 0 is 1 BC
  std::uint8_t month = 1;    // 1..12
  std::uint8_t day = 1;      // 1..31
  friend bool operator==(const CivilDate&, const CivilDate&) = default;
};

struct UtcDateTime {
  CivilDate date;
  std::uint32_t second_of_day = 0;  // 0..86,399
  std::uint32_t nanosecond = 0;     // 0..999,000,000 in whole milliseconds
  friend bool operator==(const UtcDateTime&, const UtcDateTime&) = default;
};

inline constexpr std::int32_t min_schedule_year = -262'143;
inline constexpr std::int32_t max_schedule_year = 262'142;

// Floors the milliseconds into seconds and the seconds into days (a negative time keeps a
// non-negative remainder), counts the day from 1 January of year 1 and checks it fits.
Result<UtcDateTime> stored_schedule_time(std::int64_t unix_ms, std::string_view name);

// The milliseconds of a date-time: days since the epoch × 86,400,000 + second × 1000 +
// nanosecond ÷ 1,000,000. Exact for every value stored_schedule_time answers.
std::int64_t schedule_time_to_unix_ms(const UtcDateTime& time);

enum class ConfidenceRating : std::uint8_t { Wrong, NotConfident, SomewhatConfident, VeryConfident };

inline constexpr std::array<ConfidenceRating, 4> confidence_ratings{
    ConfidenceRating::Wrong, ConfidenceRating::NotConfident, ConfidenceRating::SomewhatConfident,
    ConfidenceRating::VeryConfident};

inline constexpr WordTable<ConfidenceRating, 4> confidence_rating_words{
    "ConfidenceRating",
    {{{ConfidenceRating::Wrong, "wrong"},
      {ConfidenceRating::NotConfident, "not_confident"},
      {ConfidenceRating::SomewhatConfident, "somewhat_confident"},
      {ConfidenceRating::VeryConfident, "very_confident"}}}};

// One entry of the preview: JSON {"outcome", "dueAt", "intervalMs"}.
struct ReviewOutcomePreview {
  ConfidenceRating outcome = ConfidenceRating::Wrong;
  std::int64_t due_at = 0;
  std::int64_t interval_ms = 0;  // due_at - now, saturated at the signed 64-bit limits
  friend bool operator==(const ReviewOutcomePreview&, const ReviewOutcomePreview&) = default;
};

std::int64_t saturating_interval_ms(std::int64_t due_at, std::int64_t now_ms);

// `schedule(State state_copy, std::uint8_t rating, std::int64_t now_ms, double desired_retention)`
// answers Result<std::int64_t>: the due time, in epoch milliseconds, that the rating would give.
template <class State, class Scheduler>
Result<std::vector<ReviewOutcomePreview>> preview_review_outcomes(const State& state, std::int64_t now_ms,
                                                                  double desired_retention, Scheduler&& schedule) {
  std::vector<ReviewOutcomePreview> previews;
  previews.reserve(confidence_ratings.size());
  for (const ConfidenceRating rating : confidence_ratings) {
    Result<std::int64_t> due_at = schedule(State(state), static_cast<std::uint8_t>(rating), now_ms, desired_retention);
    if (!due_at) return std::unexpected(std::move(due_at.error()));
    previews.push_back(ReviewOutcomePreview{rating, *due_at, saturating_interval_ms(*due_at, now_ms)});
  }
  return previews;
}

}  // namespace tamrel::document_canonical

template <>
struct tamrel::json::Codec<tamrel::document_canonical::ConfidenceRating>
    : tamrel::document_canonical::WordCodec<tamrel::document_canonical::confidence_rating_words> {};

namespace tamrel::document_canonical {

constexpr auto describe_json(json::For<ReviewOutcomePreview>) {
  return json::record<ReviewOutcomePreview>("IntervalPreview",
                                            json::required("outcome", &ReviewOutcomePreview::outcome),
                                            json::required("dueAt", &ReviewOutcomePreview::due_at),
                                            json::required("intervalMs", &ReviewOutcomePreview::interval_ms));
}

}  // namespace tamrel::document_canonical
