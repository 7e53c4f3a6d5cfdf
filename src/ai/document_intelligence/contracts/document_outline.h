// A document's outline as document tasks exchange it: the summary, learning objectives, key
// concepts and sections. read_document_outline is strict: the text must be one JSON object with
// exactly the four members, in any order, each once, all required (a missing one is named in the
// order summary, learningObjectives, keyConcepts, sections); only white space may follow it. An
// OutlineSection reads from an object (its six members, unknown ones refused) or positionally
// from an array of six values. Failures are decoding errors with the reader's position. Pure;
// any thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ai/document_intelligence/contracts/object_form.h"
#include "base/json/codec.h"
#include "base/json/decode_error.h"

namespace tamrel {

struct OutlineSection {
  std::string title;
  std::uint64_t page_start = 0;
  std::uint64_t page_end = 0;
  std::string summary;
  std::vector<std::string> learning_objectives;
  std::vector<std::string> key_concepts;
  friend bool operator==(const OutlineSection&, const OutlineSection&) = default;
};
constexpr auto describe_json(json::For<OutlineSection>) {
  return json::record<OutlineSection>("OutlineSection", json::required("title", &OutlineSection::title),
                                      json::required("pageStart", &OutlineSection::page_start),
                                      json::required("pageEnd", &OutlineSection::page_end),
                                      json::required("summary", &OutlineSection::summary),
                                      json::required("learningObjectives", &OutlineSection::learning_objectives),
                                      json::required("keyConcepts", &OutlineSection::key_concepts));
}

struct DocumentOutline {
  std::string summary;
  std::vector<std::string> learning_objectives;
  std::vector<std::string> key_concepts;
  std::vector<OutlineSection> sections;
  friend bool operator==(const DocumentOutline&, const DocumentOutline&) = default;
};
constexpr auto describe_json(json::For<DocumentOutline>) {
  return json::record<DocumentOutline>("DocumentOutline", json::required("summary", &DocumentOutline::summary),
                                       json::required("learningObjectives", &DocumentOutline::learning_objectives),
                                       json::required("keyConcepts", &DocumentOutline::key_concepts),
                                       json::required("sections", &DocumentOutline::sections));
}

// The outline in `text`, or the decoding error where reading stopped.
std::expected<DocumentOutline, json::JsonDecodeError> read_document_outline(std::string_view text);
// A "sections" value on its own: a JSON array of OutlineSection objects.
std::expected<std::vector<OutlineSection>, json::JsonDecodeError> read_outline_sections(std::string_view text);

}  // namespace tamrel
