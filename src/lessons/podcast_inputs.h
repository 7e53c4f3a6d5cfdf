// Input records of the podcast commands: writing a podcast of two hosts over a subject's
// lessons, and narrating one turn of its script. `voices`, when given, is exactly two voice
// names, one per host. Lesson lists, lengths and voice names are judged by the operations.
// Plain values; any thread.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/json/codec.h"

namespace tamrel {

// `write_podcast`.
struct WritePodcastInput {
  std::string subject_id;
  std::vector<std::string> lesson_ids;
  std::uint32_t target_minutes = 0;
  std::optional<std::array<std::string, 2>> voices;
  std::string operation_id;
  friend bool operator==(const WritePodcastInput&, const WritePodcastInput&) = default;
};
constexpr auto describe_json(json::For<WritePodcastInput>) {
  return json::record<WritePodcastInput>(
      "WritePodcastInput", json::required("subjectId", &WritePodcastInput::subject_id),
      json::required("lessonIds", &WritePodcastInput::lesson_ids),
      json::required("targetMinutes", &WritePodcastInput::target_minutes),
      json::optional("voices", &WritePodcastInput::voices),
      json::required("operationId", &WritePodcastInput::operation_id));
}

// `narrate_podcast_turn`.
struct NarratePodcastTurnInput {
  std::string podcast_id;
  std::string turn_key;
  friend bool operator==(const NarratePodcastTurnInput&, const NarratePodcastTurnInput&) = default;
};
constexpr auto describe_json(json::For<NarratePodcastTurnInput>) {
  return json::record<NarratePodcastTurnInput>("NarratePodcastTurnInput",
                                               json::required("podcastId", &NarratePodcastTurnInput::podcast_id),
                                               json::required("turnKey", &NarratePodcastTurnInput::turn_key));
}

}  // namespace tamrel
