// The operation handles of writing a subject course: the input records of
// `cancel_subject_course_writing` (controls lane) and `get_subject_course_writing_progress`.
// Each holds only the identifier of the running operation and refuses other keys. They have
// one shape but stay two records, so that each decoding failure names its own record. Plain
// values; any thread.
#pragma once

#include <string>

#include "base/json/codec.h"

namespace tamrel {

struct CancelSubjectCourseWritingInput {
  std::string operation_id;
  friend bool operator==(const CancelSubjectCourseWritingInput&, const CancelSubjectCourseWritingInput&) = default;
};
constexpr auto describe_json(json::For<CancelSubjectCourseWritingInput>) {
  return json::record<CancelSubjectCourseWritingInput>(
      "CancelSubjectCourseWritingInput", json::required("operationId", &CancelSubjectCourseWritingInput::operation_id));
}

struct GetSubjectCourseWritingProgressInput {
  std::string operation_id;
  friend bool operator==(const GetSubjectCourseWritingProgressInput&,
                         const GetSubjectCourseWritingProgressInput&) = default;
};
constexpr auto describe_json(json::For<GetSubjectCourseWritingProgressInput>) {
  return json::record<GetSubjectCourseWritingProgressInput>(
      "GetSubjectCourseWritingProgressInput",
      json::required("operationId", &GetSubjectCourseWritingProgressInput::operation_id));
}

}  // namespace tamrel
