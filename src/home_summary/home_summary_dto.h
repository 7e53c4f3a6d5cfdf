// The home summary (`NativeHomeSummary` on the wire), the answer of `get_home_summary`: today's
// workload over the whole library, one block per subject and one block for everything without a
// subject, each block with its counts, its decks with due cards and an optional cover picture.
//
// JSON: each record writes its members in the order declared below, always; absent values are
// null. Counts are signed 64-bit integers; page and box values are doubles passed through from
// the figure records and so always carry a fraction on the wire. Plain data; any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/json/codec.h"

namespace tamrel {

// A subject's cover (`NativeSubjectCover`): a figure box cut from one document page.
struct SubjectCoverDto {
  std::string document_id;
  std::int64_t page_number = 0;
  double page_width = 0;
  double page_height = 0;
  double left = 0;
  double top = 0;
  double width = 0;
  double height = 0;

  friend bool operator==(const SubjectCoverDto&, const SubjectCoverDto&) = default;
};

constexpr auto describe_json(json::For<SubjectCoverDto>) {
  using C = SubjectCoverDto;
  return json::record<C>("SubjectCoverDto", json::required("documentId", &C::document_id),
                         json::required("pageNumber", &C::page_number),
                         json::required("pageWidth", &C::page_width),
                         json::required("pageHeight", &C::page_height), json::required("left", &C::left),
                         json::required("top", &C::top), json::required("width", &C::width),
                         json::required("height", &C::height));
}

// One subject's block (`NativeHomeSubjectSummary`); the no-subject block has no `subjectId`.
struct HomeSubjectSummaryDto {
  std::optional<std::string> subject_id;
  std::int64_t due_reviews = 0;
  std::int64_t due_new = 0;
  std::int64_t scheduled_reviews = 0;
  std::int64_t scheduled_new = 0;
  std::int64_t card_count = 0;
  std::int64_t deck_count = 0;
  std::int64_t source_count = 0;
  bool has_overview_guide = false;
  std::int64_t guide_count = 0;
  std::int64_t lesson_count = 0;
  std::int64_t podcast_count = 0;
  std::optional<SubjectCoverDto> cover;
  std::vector<std::string> due_deck_ids;  // ascending

  friend bool operator==(const HomeSubjectSummaryDto&, const HomeSubjectSummaryDto&) = default;
};

constexpr auto describe_json(json::For<HomeSubjectSummaryDto>) {
  using B = HomeSubjectSummaryDto;
  return json::record<B>("HomeSubjectSummaryDto", json::optional("subjectId", &B::subject_id),
                         json::required("dueReviews", &B::due_reviews), json::required("dueNew", &B::due_new),
                         json::required("scheduledReviews", &B::scheduled_reviews),
                         json::required("scheduledNew", &B::scheduled_new),
                         json::required("cardCount", &B::card_count),
                         json::required("deckCount", &B::deck_count),
                         json::required("sourceCount", &B::source_count),
                         json::required("hasOverviewGuide", &B::has_overview_guide),
                         json::required("guideCount", &B::guide_count),
                         json::required("lessonCount", &B::lesson_count),
                         json::required("podcastCount", &B::podcast_count), json::optional("cover", &B::cover),
                         json::required("dueDeckIds", &B::due_deck_ids));
}

// Today's workload over the whole library (`NativeHomeToday`).
struct HomeTodayDto {
  std::int64_t due_reviews = 0;
  std::int64_t due_new = 0;
  std::int64_t scheduled_reviews = 0;
  std::int64_t scheduled_new = 0;
  std::int64_t reviews_remaining = 0;
  std::int64_t new_remaining = 0;
  std::int64_t subject_count = 0;
  std::vector<std::string> deck_ids;  // ascending, each once
  std::int64_t estimated_minutes = 0;
  std::int64_t estimate_ms_per_card = 0;
  std::int64_t estimate_review_count = 0;

  friend bool operator==(const HomeTodayDto&, const HomeTodayDto&) = default;
};

constexpr auto describe_json(json::For<HomeTodayDto>) {
  using T = HomeTodayDto;
  return json::record<T>("HomeTodayDto", json::required("dueReviews", &T::due_reviews),
                         json::required("dueNew", &T::due_new),
                         json::required("scheduledReviews", &T::scheduled_reviews),
                         json::required("scheduledNew", &T::scheduled_new),
                         json::required("reviewsRemaining", &T::reviews_remaining),
                         json::required("newRemaining", &T::new_remaining),
                         json::required("subjectCount", &T::subject_count), json::required("deckIds", &T::deck_ids),
                         json::required("estimatedMinutes", &T::estimated_minutes),
                         json::required("estimateMsPerCard", &T::estimate_ms_per_card),
                         json::required("estimateReviewCount", &T::estimate_review_count));
}

struct HomeSummaryDto {
  std::string study_date;  // "YYYY-MM-DD" of the current study day
  HomeTodayDto today;
  std::vector<HomeSubjectSummaryDto> subjects;  // in the subjects' display order
  HomeSubjectSummaryDto no_subject;

  friend bool operator==(const HomeSummaryDto&, const HomeSummaryDto&) = default;
};

constexpr auto describe_json(json::For<HomeSummaryDto>) {
  using H = HomeSummaryDto;
  return json::record<H>("HomeSummaryDto", json::required("studyDate", &H::study_date),
                         json::required("today", &H::today), json::required("subjects", &H::subjects),
                         json::required("noSubject", &H::no_subject));
}


}  // namespace tamrel
