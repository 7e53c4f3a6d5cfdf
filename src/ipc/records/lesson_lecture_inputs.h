// The input records of the commands about a lesson's slides, checks and lecture, and about a
// subject's podcasts: the slide designs in a colour theme, the lecture presentation export,
// answering a lesson check or a lecture question, the lecture script, and listing, fetching and
// deleting podcasts. Each is taken under `input` and refuses unknown keys. The slide-design and
// presentation records may name no revision (the current one); the answer and script records
// must name one. Revision checks and answer checking are the operations'. Plain values; any
// thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "base/json/codec.h"
#include "document_study_guide_export/study_guide_pdf_inputs.h"  // StudyGuidePdfTheme

namespace tamrel {

// `get_lesson_slide_designs`: the theme is "navy" unless given, also when the array form
// leaves it off.
struct GetLessonSlideDesignsInput {
  std::string lesson_id;
  std::optional<std::int64_t> revision_number;
  StudyGuidePdfTheme theme = StudyGuidePdfTheme::navy;
  friend bool operator==(const GetLessonSlideDesignsInput&, const GetLessonSlideDesignsInput&) = default;
};
constexpr auto describe_json(json::For<GetLessonSlideDesignsInput>) {
  using R = GetLessonSlideDesignsInput;
  return json::record<R>("GetLessonSlideDesignsInput", json::required("lessonId", &R::lesson_id),
                         json::optional("revisionNumber", &R::revision_number), json::defaulted("theme", &R::theme));
}

// `prepare_lesson_lecture_pptx`.
struct PrepareLessonLecturePptxInput {
  std::string lesson_id;
  std::optional<std::int64_t> revision_number;
  std::string operation_id;
  friend bool operator==(const PrepareLessonLecturePptxInput&, const PrepareLessonLecturePptxInput&) = default;
};
constexpr auto describe_json(json::For<PrepareLessonLecturePptxInput>) {
  using R = PrepareLessonLecturePptxInput;
  return json::record<R>("PrepareLessonLecturePptxInput", json::required("lessonId", &R::lesson_id),
                         json::optional("revisionNumber", &R::revision_number),
                         json::required("operationId", &R::operation_id));
}

// `answer_lesson_check`: the option chosen for the check of one lesson step.
struct AnswerLessonCheckInput {
  std::string lesson_id;
  std::int64_t revision_number = 0;
  std::string step_key;
  std::string option_id;
  friend bool operator==(const AnswerLessonCheckInput&, const AnswerLessonCheckInput&) = default;
};
constexpr auto describe_json(json::For<AnswerLessonCheckInput>) {
  using R = AnswerLessonCheckInput;
  return json::record<R>("AnswerLessonCheckInput", json::required("lessonId", &R::lesson_id),
                         json::required("revisionNumber", &R::revision_number),
                         json::required("stepKey", &R::step_key), json::required("optionId", &R::option_id));
}

// `get_lesson_lecture_script`.
struct LectureScriptInput {
  std::string lesson_id;
  std::int64_t revision_number = 0;
  friend bool operator==(const LectureScriptInput&, const LectureScriptInput&) = default;
};
constexpr auto describe_json(json::For<LectureScriptInput>) {
  using R = LectureScriptInput;
  return json::record<R>("LectureScriptInput", json::required("lessonId", &R::lesson_id),
                         json::required("revisionNumber", &R::revision_number));
}

// `answer_lecture_question`: the option chosen for the question of one lecture slide.
struct AnswerLectureQuestionInput {
  std::string lesson_id;
  std::int64_t revision_number = 0;
  std::string slide_key;
  std::string option_id;
  friend bool operator==(const AnswerLectureQuestionInput&, const AnswerLectureQuestionInput&) = default;
};
constexpr auto describe_json(json::For<AnswerLectureQuestionInput>) {
  using R = AnswerLectureQuestionInput;
  return json::record<R>("AnswerLectureQuestionInput", json::required("lessonId", &R::lesson_id),
                         json::required("revisionNumber", &R::revision_number),
                         json::required("slideKey", &R::slide_key), json::required("optionId", &R::option_id));
}

// `list_subject_podcasts`.
struct ListSubjectPodcastsInput {
  std::string subject_id;
  friend bool operator==(const ListSubjectPodcastsInput&, const ListSubjectPodcastsInput&) = default;
};
constexpr auto describe_json(json::For<ListSubjectPodcastsInput>) {
  return json::record<ListSubjectPodcastsInput>("ListSubjectPodcastsInput",
                                                json::required("subjectId", &ListSubjectPodcastsInput::subject_id));
}

// `get_podcast` and `delete_podcast`.
struct PodcastInput {
  std::string podcast_id;
  friend bool operator==(const PodcastInput&, const PodcastInput&) = default;
};
constexpr auto describe_json(json::For<PodcastInput>) {
  return json::record<PodcastInput>("PodcastInput", json::required("podcastId", &PodcastInput::podcast_id));
}

}  // namespace tamrel
