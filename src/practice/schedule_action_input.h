// ScheduleActionInput: the input record of `apply_schedule_action`, which applies a named
// schedule action to cards, with an optional rescheduling intent. `RescheduleIntent` is tagged
// by `kind`: "due_now" and "tomorrow" carry nothing and pass over any other key, while
// "calendar_days" (`days`) and "calendar_date" (`date`) refuse keys other than their own. The
// action's name, the days and the date are judged by the operation. Plain values; any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "base/json/codec.h"

namespace tamrel {

struct RescheduleDueNow {
  friend bool operator==(const RescheduleDueNow&, const RescheduleDueNow&) = default;
};
struct RescheduleTomorrow {
  friend bool operator==(const RescheduleTomorrow&, const RescheduleTomorrow&) = default;
};
struct RescheduleCalendarDays {
  std::int64_t days = 0;
  friend bool operator==(const RescheduleCalendarDays&, const RescheduleCalendarDays&) = default;
};
constexpr auto describe_json(json::For<RescheduleCalendarDays>) {
  return json::record<RescheduleCalendarDays>("RescheduleCalendarDays",
                                              json::required("days", &RescheduleCalendarDays::days));
}
struct RescheduleCalendarDate {
  std::string date;
  friend bool operator==(const RescheduleCalendarDate&, const RescheduleCalendarDate&) = default;
};
constexpr auto describe_json(json::For<RescheduleCalendarDate>) {
  return json::record<RescheduleCalendarDate>("RescheduleCalendarDate",
                                              json::required("date", &RescheduleCalendarDate::date));
}

using RescheduleIntent =
    std::variant<RescheduleDueNow, RescheduleTomorrow, RescheduleCalendarDays, RescheduleCalendarDate>;
constexpr auto describe_json(json::For<RescheduleIntent>) {
  return json::tagged<RescheduleIntent>(
      "RescheduleIntent", "kind", json::unit_variant<RescheduleDueNow>("due_now"),
      json::unit_variant<RescheduleTomorrow>("tomorrow"), json::variant<RescheduleCalendarDays>("calendar_days"),
      json::variant<RescheduleCalendarDate>("calendar_date"));
}

struct ScheduleActionInput {
  std::string mutation_id;
  std::vector<std::string> card_ids;
  std::string action;
  std::optional<RescheduleIntent> reschedule_intent;
  std::optional<std::string> session_id;
  friend bool operator==(const ScheduleActionInput&, const ScheduleActionInput&) = default;
};
constexpr auto describe_json(json::For<ScheduleActionInput>) {
  return json::record<ScheduleActionInput>(
      "ScheduleActionInput", json::required("mutationId", &ScheduleActionInput::mutation_id),
      json::required("cardIds", &ScheduleActionInput::card_ids), json::required("action", &ScheduleActionInput::action),
      json::optional("rescheduleIntent", &ScheduleActionInput::reschedule_intent),
      json::optional("sessionId", &ScheduleActionInput::session_id));
}

}  // namespace tamrel
