// Input records of the progress screens and the card browser: the analytics query, the progress
// query shared by the review log and the progress views, the tag-list query, the card-search
// query, and the review log's paging cursor (`before` of `get_review_log`, also written in the
// review log page).
//
// Every field of the four queries has a default, so `{}` and `[]` are complete queries and any
// array from empty up to the field count decodes, each missing element taking its default (none
// for the optional ones). A given value replaces its default unchanged: an empty `range` stays
// empty, a negative `limit` or `offset` decodes — the operations judge ranges, filters, sort
// orders and page bounds. Plain values; any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/json/codec.h"

namespace tamrel {

// `get_analytics`.
struct AnalyticsQueryDto {
  std::string range = "7d";
  std::vector<std::string> deck_ids;
  std::vector<std::string> tag_ids;
  std::optional<std::string> custom_start_local_date;
  std::optional<std::string> custom_end_local_date;
  std::optional<std::string> highlighted_session_id;
  friend bool operator==(const AnalyticsQueryDto&, const AnalyticsQueryDto&) = default;
};
constexpr auto describe_json(json::For<AnalyticsQueryDto>) {
  using R = AnalyticsQueryDto;
  return json::record<R>("AnalyticsQueryDto", json::defaulted("range", &R::range),
                         json::defaulted("deckIds", &R::deck_ids), json::defaulted("tagIds", &R::tag_ids),
                         json::optional_with_default("customStartLocalDate", &R::custom_start_local_date),
                         json::optional_with_default("customEndLocalDate", &R::custom_end_local_date),
                         json::optional_with_default("highlightedSessionId", &R::highlighted_session_id));
}

// `get_review_log` and the `get_progress_*` views.
struct ProgressQueryDto {
  std::string range = "30d";
  std::vector<std::string> subject_ids;
  std::vector<std::string> deck_ids;
  std::vector<std::string> tag_ids;
  std::optional<std::string> custom_start_local_date;
  std::optional<std::string> custom_end_local_date;
  friend bool operator==(const ProgressQueryDto&, const ProgressQueryDto&) = default;
};
constexpr auto describe_json(json::For<ProgressQueryDto>) {
  using R = ProgressQueryDto;
  return json::record<R>("ProgressQueryDto", json::defaulted("range", &R::range),
                         json::defaulted("subjectIds", &R::subject_ids), json::defaulted("deckIds", &R::deck_ids),
                         json::defaulted("tagIds", &R::tag_ids),
                         json::optional_with_default("customStartLocalDate", &R::custom_start_local_date),
                         json::optional_with_default("customEndLocalDate", &R::custom_end_local_date));
}

// `list_tags`.
struct ListTagsInput {
  std::vector<std::string> deck_ids;
  friend bool operator==(const ListTagsInput&, const ListTagsInput&) = default;
};
constexpr auto describe_json(json::For<ListTagsInput>) {
  return json::record<ListTagsInput>("ListTagsInput", json::defaulted("deckIds", &ListTagsInput::deck_ids));
}

// `search_cards` and `list_matching_cards`.
struct SearchCardsInput {
  std::vector<std::string> deck_ids;
  std::string query;
  std::vector<std::string> tag_ids;
  std::string availability_filter = "all";
  std::string status_filter = "active";
  std::string reviewed_filter = "all";
  std::string sort = "updated_desc";
  std::int64_t limit = 100;
  std::int64_t offset = 0;
  friend bool operator==(const SearchCardsInput&, const SearchCardsInput&) = default;
};
constexpr auto describe_json(json::For<SearchCardsInput>) {
  using R = SearchCardsInput;
  return json::record<R>(
      "SearchCardsInput", json::defaulted("deckIds", &R::deck_ids), json::defaulted("query", &R::query),
      json::defaulted("tagIds", &R::tag_ids), json::defaulted("availabilityFilter", &R::availability_filter),
      json::defaulted("statusFilter", &R::status_filter), json::defaulted("reviewedFilter", &R::reviewed_filter),
      json::defaulted("sort", &R::sort), json::defaulted("limit", &R::limit), json::defaulted("offset", &R::offset));
}

// A position in the review log: the entry's review time, creation time and identity.
struct ReviewLogCursorDto {
  std::int64_t reviewed_at = 0;
  std::int64_t created_at = 0;
  std::string id;
  friend bool operator==(const ReviewLogCursorDto&, const ReviewLogCursorDto&) = default;
};
constexpr auto describe_json(json::For<ReviewLogCursorDto>) {
  using R = ReviewLogCursorDto;
  return json::record<R>("ReviewLogCursorDto", json::required("reviewedAt", &R::reviewed_at),
                         json::required("createdAt", &R::created_at), json::required("id", &R::id));
}

}  // namespace tamrel
