// SkippedExternalImport: a file that a staged external import left out, with the learner-facing
// reason; the elements of the `skipped` array in the result of
// `stream_select_and_stage_external_imports`. Written compactly in member order. Plain values;
// any thread.
#pragma once

#include <string>

#include "base/json/codec.h"

namespace tamrel {

struct SkippedExternalImport {
  std::string display_name;
  std::string message;
  friend bool operator==(const SkippedExternalImport&, const SkippedExternalImport&) = default;
};
constexpr auto describe_json(json::For<SkippedExternalImport>) {
  return json::record<SkippedExternalImport>("SkippedExternalImport",
                                             json::required("displayName", &SkippedExternalImport::display_name),
                                             json::required("message", &SkippedExternalImport::message));
}

}  // namespace tamrel
