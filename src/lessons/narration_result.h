// NarrationResult: the result of narrating a podcast turn, a lecture part or a lesson step: the
// audio segments made, in the order the operation gives them (each an asset and the number of
// characters it speaks), and how many were made. Written compactly in member order. Plain values;
// any thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/json/codec.h"

namespace tamrel {

struct NarrationSegment {
  std::string asset_id;
  std::int64_t characters = 0;
  friend bool operator==(const NarrationSegment&, const NarrationSegment&) = default;
};
constexpr auto describe_json(json::For<NarrationSegment>) {
  return json::record<NarrationSegment>("NarrationSegment", json::required("assetId", &NarrationSegment::asset_id),
                                        json::required("characters", &NarrationSegment::characters));
}

struct NarrationResult {
  std::vector<NarrationSegment> segments;
  std::uint64_t made = 0;
  friend bool operator==(const NarrationResult&, const NarrationResult&) = default;
};
constexpr auto describe_json(json::For<NarrationResult>) {
  return json::record<NarrationResult>("NarrationResult", json::required("segments", &NarrationResult::segments),
                                       json::required("made", &NarrationResult::made));
}

}  // namespace tamrel
