// SourceRangeInput: one study range of a document as the front end sends it inside a list of
// ranges (`set_document_study_ranges`): the unit the range counts in and its first and last
// unit. Decoding checks only the value types; the operation that receives the ranges judges
// the kind and the bounds. Plain values; any thread.
#pragma once

#include <cstdint>
#include <string>

#include "base/json/codec.h"

namespace tamrel {

struct SourceRangeInput {
  std::string unit_kind;
  std::int64_t start_unit = 0;
  std::int64_t end_unit = 0;
  friend bool operator==(const SourceRangeInput&, const SourceRangeInput&) = default;
};

constexpr auto describe_json(json::For<SourceRangeInput>) {
  using R = SourceRangeInput;
  return json::record<R>("SourceRangeInput", json::required("unitKind", &R::unit_kind),
                         json::required("startUnit", &R::start_unit), json::required("endUnit", &R::end_unit));
}

}  // namespace tamrel
