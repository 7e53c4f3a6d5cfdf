// The learner's overlays on collection study guides: discarding one. The overlay table belongs
// to the study-target schema; a library without it answers the database error. Runs through the
// library connection's wrapper; any thread.
#pragma once

#include <cstdint>
#include <string>

#include "base/command_error.h"
#include "base/json/codec.h"
#include "database/database.h"

namespace tamrel {

// The arguments of `discard_collection_study_guide_overlay`. Unknown keys are refused, and the
// "unknown field" message lists the keys in this order.
struct DiscardCollectionStudyGuideOverlayInput {
  std::string overlay_id;
  std::string collection_id;
  std::int64_t revision = 0;
  friend bool operator==(const DiscardCollectionStudyGuideOverlayInput&,
                         const DiscardCollectionStudyGuideOverlayInput&) = default;
};

constexpr auto describe_json(json::For<DiscardCollectionStudyGuideOverlayInput>) {
  return json::record<DiscardCollectionStudyGuideOverlayInput>(
      "DiscardCollectionStudyGuideOverlayInput",
      json::required("overlayId", &DiscardCollectionStudyGuideOverlayInput::overlay_id),
      json::required("collectionId", &DiscardCollectionStudyGuideOverlayInput::collection_id),
      json::required("revision", &DiscardCollectionStudyGuideOverlayInput::revision));
}

// Checks, in order: the collection identifier ("invalid_identifier", label "document
// collection"), the overlay identifier (label "collection study-guide overlay"), the revision
// (below 1: "invalid_study_target"), the clock ("invalid_system_clock"). Then one conditional
// UPDATE marks the overlay 'discarded', raises its revision by one and stamps `updated_at`, for
// the overlay of that id and revision whose target is the given collection's; no such row
// answers "collection_study_guide_overlay_changed".
Result<void> discard_collection_overlay(const database::Database& database,
                                        const DiscardCollectionStudyGuideOverlayInput& input);

}  // namespace tamrel
