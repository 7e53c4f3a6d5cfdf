// WireScript: the lecture author's reply, the script of a lesson's lecture (slides in order, each
// with what the lecturer says and an optional check question whose options carry the lecturer's
// replies), and the first step of its reader validate_lecture_script: decoding the reply by the
// command-input rules, every record refusing unknown keys. A reply that does not decode is
// refused with the start of its decoding message; the script's content checks (that
// `correctOption` names an option, that slide keys exist) come after that step. The podcast
// author's reply of the same wire name is another record of its own module. Pure functions; any
// thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ai/document_intelligence/check_timing.h"
#include "base/command_error.h"
#include "base/json/codec.h"

namespace tamrel {

struct WireOption {
  std::string text;
  std::string reply;
  friend bool operator==(const WireOption&, const WireOption&) = default;
};
constexpr auto describe_json(json::For<WireOption>) {
  return json::record<WireOption>("WireOption", json::required("text", &WireOption::text),
                                  json::required("reply", &WireOption::reply));
}

struct WireQuestion {
  CheckTiming timing = CheckTiming::after;
  // Free text at this level; the output schema offers a fixed list of styles.
  std::string style;
  std::string prompt;
  std::vector<WireOption> options;
  std::uint64_t correct_option = 0;
  friend bool operator==(const WireQuestion&, const WireQuestion&) = default;
};
constexpr auto describe_json(json::For<WireQuestion>) {
  return json::record<WireQuestion>("WireQuestion", json::required("timing", &WireQuestion::timing),
                                    json::required("style", &WireQuestion::style),
                                    json::required("prompt", &WireQuestion::prompt),
                                    json::required("options", &WireQuestion::options),
                                    json::required<json::Usize>("correctOption", &WireQuestion::correct_option));
}

struct WireSlide {
  std::string slide_key;
  std::string talk;
  std::optional<WireQuestion> question;
  friend bool operator==(const WireSlide&, const WireSlide&) = default;
};
constexpr auto describe_json(json::For<WireSlide>) {
  return json::record<WireSlide>("WireSlide", json::required("slideKey", &WireSlide::slide_key),
                                 json::required("talk", &WireSlide::talk),
                                 json::optional("question", &WireSlide::question));
}

struct WireScript {
  std::vector<WireSlide> slides;
  friend bool operator==(const WireScript&, const WireScript&) = default;
};
constexpr auto describe_json(json::For<WireScript>) {
  return json::record<WireScript>("WireScript", json::required("slides", &WireScript::slides));
}

Result<WireScript> validate_lecture_script(const json::Value& reply);
// The same from the reply's text; text that is not JSON (or nests deeper than 127 levels) is
// refused with the reader's message in place of the decoding message.
Result<WireScript> validate_lecture_script_text(std::string_view reply);

}  // namespace tamrel
