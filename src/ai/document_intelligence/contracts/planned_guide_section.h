// One section of a study guide's section plan, as the plan is stored in the guide's checkpoint:
// {"firstTopic":N,"title":"…","keyIdeas":[…]} (firstTopic: the position, in the guide's learning
// plan, of the first topic the section covers), and the plan as a JSON array of them in plan
// order. Reading is strict: the plan must be an array; each element an object with exactly the
// three keys, in any order, each once. Pure; any thread.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ai/document_intelligence/contracts/object_form.h"
#include "base/json/codec.h"
#include "base/json/decode_error.h"

namespace tamrel {

struct PlannedGuideSection {
  std::uint64_t first_topic = 0;
  std::string title;
  std::vector<std::string> key_ideas;
  friend bool operator==(const PlannedGuideSection&, const PlannedGuideSection&) = default;
};
constexpr auto describe_json(json::For<PlannedGuideSection>) {
  return json::record<PlannedGuideSection>("PlannedGuideSection",
                                           json::required("firstTopic", &PlannedGuideSection::first_topic),
                                           json::required("title", &PlannedGuideSection::title),
                                           json::required("keyIdeas", &PlannedGuideSection::key_ideas));
}

// The compact JSON array of the plan; an empty plan is "[]".
std::string write_planned_guide_sections(std::span<const PlannedGuideSection> plan);
// The plan in `text`; a refused element refuses the whole plan.
std::expected<std::vector<PlannedGuideSection>, json::JsonDecodeError> read_planned_guide_sections(
    std::string_view text);

}  // namespace tamrel
