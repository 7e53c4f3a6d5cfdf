// The input record of `draft_mark_question`: a marking question drafted from an annotation.
// Plain values; any thread.
#pragma once

#include <string>

#include "base/json/codec.h"

namespace tamrel {

struct DraftMarkQuestionInput {
  std::string operation_id;
  std::string annotation_id;
  friend bool operator==(const DraftMarkQuestionInput&, const DraftMarkQuestionInput&) = default;
};
constexpr auto describe_json(json::For<DraftMarkQuestionInput>) {
  return json::record<DraftMarkQuestionInput>("DraftMarkQuestionInput",
                                              json::required("operationId", &DraftMarkQuestionInput::operation_id),
                                              json::required("annotationId", &DraftMarkQuestionInput::annotation_id));
}

}  // namespace tamrel
