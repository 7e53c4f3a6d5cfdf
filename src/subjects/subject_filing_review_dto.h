// SubjectFilingReviewDto: one open "Check these" item (`NativeSubjectFilingReview` on the wire), a
// filing that the learner should look at, as `get_subject_filing_reviews` lists them.
//
// JSON: `entityKind`, `entityId`, `reason`, `detail`, `label`, in this order. `detail` is the
// item's detail object itself (any JSON members, in their stored order), not its text.
// Plain data; any thread.
#pragma once

#include <string>
#include <vector>

#include "base/json/codec.h"

namespace tamrel {

struct SubjectFilingReviewDto {
  std::string entity_kind;  // "subject", "deck", "document" or "note"
  std::string entity_id;
  std::string reason;
  json::Value detail = json::Value::object();
  std::string label;

  friend bool operator==(const SubjectFilingReviewDto&, const SubjectFilingReviewDto&) = default;
};

constexpr auto describe_json(json::For<SubjectFilingReviewDto>) {
  using R = SubjectFilingReviewDto;
  return json::record<R>("SubjectFilingReviewDto", json::required("entityKind", &R::entity_kind),
                         json::required("entityId", &R::entity_id), json::required("reason", &R::reason),
                         json::required("detail", &R::detail), json::required("label", &R::label));
}


}  // namespace tamrel
