// The lesson, lecture and podcast input records: the slide designs' defaulted theme, optional
// revisions where the caller may name none and required ones elsewhere, keys of one answer
// record refused by the other, and the shared podcast record.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "decode_input.h"
#include "refusal_cases.h"
#include "ipc/records/lesson_lecture_inputs.h"

namespace tamrel {
namespace {

using testing::decode_input;
using testing::expect_refusals;
using testing::refusal_of;

TEST(LessonInputs, SlideDesignsDefaultToTheNavyThemeAndTheCurrentRevision) {
  const GetLessonSlideDesignsInput current{"l", std::nullopt, StudyGuidePdfTheme::navy};
  EXPECT_EQ(decode_input<GetLessonSlideDesignsInput>(R"({"lessonId":"l"})"), current);
  EXPECT_EQ(decode_input<GetLessonSlideDesignsInput>(R"(["l",null])"), current);
  EXPECT_EQ(decode_input<GetLessonSlideDesignsInput>(R"(["l",3,"plum"])"),
            (GetLessonSlideDesignsInput{"l", 3, StudyGuidePdfTheme::plum}));
  expect_refusals<GetLessonSlideDesignsInput>({
      {R"({"lessonId":"l","theme":"Navy"})", "unknown variant `Navy`, expected one of `navy`, `sage`, `slate`, `plum`"},
      {R"({"lessonId":"l","theme":null})", "invalid type: unit value, expected string or map"},
      {R"({"lessonId":"l","theme":{"slate":null}})", "decoded"},
      {R"(["l"])", "invalid length 1, expected struct GetLessonSlideDesignsInput with 3 elements"},
      {R"(["l",null,"navy",1])", "invalid length 4, expected fewer elements in array"},
  });
  EXPECT_EQ(decode_input<PrepareLessonLecturePptxInput>(R"({"lessonId":"l","operationId":"o"})"),
            (PrepareLessonLecturePptxInput{"l", std::nullopt, "o"}));
  expect_refusals<PrepareLessonLecturePptxInput>({
      {R"({"lessonId":"l","revisionNumber":2})", "missing field `operationId`"},
      {R"(["l",null,"o"])", "decoded"},
      {R"(["l",null])", "invalid length 2, expected struct PrepareLessonLecturePptxInput with 3 elements"},
  });
}

TEST(LessonInputs, AnswersAndScriptsNameTheirRevision) {
  expect_refusals<AnswerLessonCheckInput>({
      {R"({"lessonId":"l","stepKey":"s","optionId":"o"})", "missing field `revisionNumber`"},
      {R"({"lessonId":"l","revisionNumber":null,"stepKey":"s","optionId":"o"})",
       "invalid type: unit value, expected i64"},
      {R"({"lessonId":"l","revisionNumber":1,"slideKey":"s","optionId":"o"})",
       "unknown field `slideKey`, expected one of `lessonId`, `revisionNumber`, `stepKey`, `optionId`"},
      {R"(["l",1,"s","o"])", "decoded"},
  });
  expect_refusals<AnswerLectureQuestionInput>({
      {R"({"lessonId":"l","revisionNumber":1,"stepKey":"s","optionId":"o"})",
       "unknown field `stepKey`, expected one of `lessonId`, `revisionNumber`, `slideKey`, `optionId`"},
      {R"({"lessonId":"l","slideKey":"s","optionId":"o"})", "missing field `revisionNumber`"},
      {R"(["l",1,"s"])", "invalid length 3, expected struct AnswerLectureQuestionInput with 4 elements"},
  });
  expect_refusals<LectureScriptInput>({
      {R"({"lessonId":"l"})", "missing field `revisionNumber`"},
      {R"({"lessonId":"l","revisionNumber":null})", "invalid type: unit value, expected i64"},
      {R"(["l",2])", "decoded"},
  });
}

TEST(LessonInputs, PodcastRecordsCarryOneIdentifier) {
  EXPECT_EQ(decode_input<PodcastInput>(R"(["p"])"), (PodcastInput{"p"}));
  expect_refusals<PodcastInput>({
      {R"({"podcastId":5})", "invalid type: integer `5`, expected a string"},
      {"{}", "missing field `podcastId`"},
      {R"("x")", R"(invalid type: string "x", expected struct PodcastInput)"},
      {"[]", "invalid length 0, expected struct PodcastInput with 1 element"},
  });
  expect_refusals<ListSubjectPodcastsInput>({
      {R"({"subjectId":"s"})", "decoded"},
      {"7", "invalid type: integer `7`, expected struct ListSubjectPodcastsInput"},
  });
}

}  // namespace
}  // namespace tamrel
