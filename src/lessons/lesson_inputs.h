// Input records of the lesson and lecture commands: writing a subject's course, bringing a
// lesson up to date with its sources, writing a lesson's lecture script, narrating a lecture
// slide or a lesson step, listing a subject's lessons, saving a learner's progress, and fetching
// a lesson or its lecture. Revisions, keys and their combinations (a reply together with `ask`)
// are judged by the operations. Plain values; any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "base/json/codec.h"

namespace tamrel {

// `write_subject_course`.
struct WriteSubjectCourseInput {
  std::string subject_id;
  std::string operation_id;
  bool rewrite = false;
  friend bool operator==(const WriteSubjectCourseInput&, const WriteSubjectCourseInput&) = default;
};
constexpr auto describe_json(json::For<WriteSubjectCourseInput>) {
  return json::record<WriteSubjectCourseInput>("WriteSubjectCourseInput",
                                               json::required("subjectId", &WriteSubjectCourseInput::subject_id),
                                               json::required("operationId", &WriteSubjectCourseInput::operation_id),
                                               json::defaulted("rewrite", &WriteSubjectCourseInput::rewrite));
}

// `update_lesson_from_sources`.
struct UpdateLessonInput {
  std::string lesson_id;
  std::string operation_id;
  friend bool operator==(const UpdateLessonInput&, const UpdateLessonInput&) = default;
};
constexpr auto describe_json(json::For<UpdateLessonInput>) {
  return json::record<UpdateLessonInput>("UpdateLessonInput", json::required("lessonId", &UpdateLessonInput::lesson_id),
                                         json::required("operationId", &UpdateLessonInput::operation_id));
}

// `write_lesson_lecture_script`: the script is written for this lesson revision.
struct WriteLectureScriptInput {
  std::string lesson_id;
  std::int64_t revision_number = 0;
  std::string operation_id;
  friend bool operator==(const WriteLectureScriptInput&, const WriteLectureScriptInput&) = default;
};
constexpr auto describe_json(json::For<WriteLectureScriptInput>) {
  return json::record<WriteLectureScriptInput>(
      "WriteLectureScriptInput", json::required("lessonId", &WriteLectureScriptInput::lesson_id),
      json::required("revisionNumber", &WriteLectureScriptInput::revision_number),
      json::required("operationId", &WriteLectureScriptInput::operation_id));
}

// `narrate_lecture_part`: a slide, a reply to its question (`replyTo`), or its question (`ask`).
struct NarrateLecturePartInput {
  std::string lesson_id;
  std::int64_t revision_number = 0;
  std::string slide_key;
  std::optional<std::string> reply_to;
  bool ask = false;
  friend bool operator==(const NarrateLecturePartInput&, const NarrateLecturePartInput&) = default;
};
constexpr auto describe_json(json::For<NarrateLecturePartInput>) {
  using R = NarrateLecturePartInput;
  return json::record<R>("NarrateLecturePartInput", json::required("lessonId", &R::lesson_id),
                         json::required("revisionNumber", &R::revision_number),
                         json::required("slideKey", &R::slide_key), json::optional("replyTo", &R::reply_to),
                         json::defaulted("ask", &R::ask));
}

// `narrate_lesson_step`.
struct NarrateLessonStepInput {
  std::string lesson_id;
  std::int64_t revision_number = 0;
  std::string step_key;
  friend bool operator==(const NarrateLessonStepInput&, const NarrateLessonStepInput&) = default;
};
constexpr auto describe_json(json::For<NarrateLessonStepInput>) {
  return json::record<NarrateLessonStepInput>(
      "NarrateLessonStepInput", json::required("lessonId", &NarrateLessonStepInput::lesson_id),
      json::required("revisionNumber", &NarrateLessonStepInput::revision_number),
      json::required("stepKey", &NarrateLessonStepInput::step_key));
}

// `list_subject_lessons`.
struct ListSubjectLessonsInput {
  std::string subject_id;
  friend bool operator==(const ListSubjectLessonsInput&, const ListSubjectLessonsInput&) = default;
};
constexpr auto describe_json(json::For<ListSubjectLessonsInput>) {
  return json::record<ListSubjectLessonsInput>("ListSubjectLessonsInput",
                                               json::required("subjectId", &ListSubjectLessonsInput::subject_id));
}

// `save_lesson_progress`.
struct SaveLessonProgressInput {
  std::string lesson_id;
  std::int64_t revision_number = 0;
  std::int64_t current_step = 0;
  bool finished = false;
  friend bool operator==(const SaveLessonProgressInput&, const SaveLessonProgressInput&) = default;
};
constexpr auto describe_json(json::For<SaveLessonProgressInput>) {
  using R = SaveLessonProgressInput;
  return json::record<R>("SaveLessonProgressInput", json::required("lessonId", &R::lesson_id),
                         json::required("revisionNumber", &R::revision_number),
                         json::required("currentStep", &R::current_step), json::required("finished", &R::finished));
}

// `get_lesson` and `get_lesson_lecture`: no revision asks for the current one.
struct GetLessonInput {
  std::string lesson_id;
  std::optional<std::int64_t> revision_number;
  friend bool operator==(const GetLessonInput&, const GetLessonInput&) = default;
};
constexpr auto describe_json(json::For<GetLessonInput>) {
  return json::record<GetLessonInput>("GetLessonInput", json::required("lessonId", &GetLessonInput::lesson_id),
                                      json::optional("revisionNumber", &GetLessonInput::revision_number));
}

}  // namespace tamrel
