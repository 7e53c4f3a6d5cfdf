// CheckTiming: whether a check question is put before or after the content it belongs to (a
// lesson step, a lecture slide's talk). Read from AI replies by the command-input rules and
// written with the stored step. Plain value; any thread.
#pragma once

#include "base/json/codec.h"

namespace tamrel {

enum class CheckTiming { before, after };
constexpr auto describe_json(json::For<CheckTiming>) {
  return json::enumeration<CheckTiming>("CheckTiming",
                                        {{CheckTiming::before, "before"}, {CheckTiming::after, "after"}});
}

}  // namespace tamrel
