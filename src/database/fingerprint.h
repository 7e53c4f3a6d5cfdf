// Request fingerprints and content digests: the SHA-256 of a canonical JSON text, written as 64
// lower-case hexadecimal digits. The canonical text is the record's compact encoding through the
// record codec (members in declared order, no white space, the standard escapes, absent optional
// members written as null unless the record omits them). `organization_request_hash` puts an
// operation kind and one NUL byte in front of the text, so two operations over the same record
// never share a fingerprint. Pure functions; any thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "base/command_error.h"
#include "base/json/json.h"

namespace tamrel::database {

namespace detail {
// SHA-256 over `kind`, a NUL byte and `canonical_json` (or over the JSON alone when `kind` is
// none). No canonical text (a record holding text that is not well-formed UTF-8, which JSON
// cannot carry exactly) answers the JSON error record instead.
Result<std::string> fingerprint_canonical_text(std::optional<std::string_view> kind,
                                               const std::optional<std::string>& canonical_json);
}  // namespace detail

template <class Record>
Result<std::string> json_digest(const Record& record) {
  return detail::fingerprint_canonical_text(std::nullopt, json::encode_exact(record));
}

template <class Record>
Result<std::string> organization_request_hash(std::string_view kind, const Record& record) {
  return detail::fingerprint_canonical_text(kind, json::encode_exact(record));
}

// The content of a placeholder section of a collection study guide: an overview and eleven
// lists that a placeholder always leaves empty (their element records belong to the study
// guides; a placeholder never fills them).
struct PlaceholderSectionContent {
  std::string overview;
  std::vector<json::Value> key_points;
  std::vector<json::Value> explanations;
  std::vector<json::Value> important_terms;
  std::vector<json::Value> process_steps;
  std::vector<json::Value> comparisons;
  std::vector<json::Value> common_misconceptions;
  std::vector<json::Value> callouts;
  std::vector<json::Value> tables;
  std::vector<json::Value> worked_examples;
  std::vector<json::Value> retrieval_checks;
  std::vector<json::Value> visual_explanations;
};

constexpr auto describe_json(json::For<PlaceholderSectionContent>) {
  using C = PlaceholderSectionContent;
  return json::record<C>(
      "PlaceholderSectionContent", json::required("overview", &C::overview),
      json::required("keyPoints", &C::key_points), json::required("explanations", &C::explanations),
      json::required("importantTerms", &C::important_terms),
      json::required("processSteps", &C::process_steps),
      json::required("comparisons", &C::comparisons),
      json::required("commonMisconceptions", &C::common_misconceptions),
      json::required("callouts", &C::callouts), json::required("tables", &C::tables),
      json::required("workedExamples", &C::worked_examples),
      json::required("retrievalChecks", &C::retrieval_checks),
      json::required("visualExplanations", &C::visual_explanations));
}

struct PlaceholderSection {
  std::string topic_key;
  std::string title;
  PlaceholderSectionContent content;
  std::string content_hash;  // json_digest of [title, content]
};

// The placeholder section for a planned topic: the overview is the description unchanged when
// it holds more than white space, else "Review {title} in the selected source material.".
Result<PlaceholderSection> build_placeholder_section(std::string topic_key, std::string title,
                                                     std::string_view description);

}  // namespace tamrel::database
