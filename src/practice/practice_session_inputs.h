// Input records of the practice session commands: how much work a selection holds, starting a
// session from a list of cards or from a selection of subjects, decks and tags, fetching a
// window of a running session's cards (also after a card was edited), resuming a session, and
// reading the image of an image-occlusion card for one practice attempt. Decoding checks keys
// and kinds only: empty card lists, any positions and limits, the `mode` text and the image's
// maximum edge are judged by the operations. A defaulted list is not optional: null is refused.
// Plain values; any thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/json/codec.h"

namespace tamrel {

// `get_practice_workload`: the empty object selects nothing.
struct PracticeWorkloadInput {
  std::vector<std::string> subject_ids;
  std::vector<std::string> deck_ids;
  std::vector<std::string> tag_ids;
  friend bool operator==(const PracticeWorkloadInput&, const PracticeWorkloadInput&) = default;
};
constexpr auto describe_json(json::For<PracticeWorkloadInput>) {
  return json::record<PracticeWorkloadInput>("PracticeWorkloadInput",
                                             json::defaulted("subjectIds", &PracticeWorkloadInput::subject_ids),
                                             json::defaulted("deckIds", &PracticeWorkloadInput::deck_ids),
                                             json::defaulted("tagIds", &PracticeWorkloadInput::tag_ids));
}

// `start_card_practice`.
struct StartCardPracticeInput {
  std::string operation_id;
  std::vector<std::string> card_ids;
  bool shuffle = false;
  friend bool operator==(const StartCardPracticeInput&, const StartCardPracticeInput&) = default;
};
constexpr auto describe_json(json::For<StartCardPracticeInput>) {
  return json::record<StartCardPracticeInput>("StartCardPracticeInput",
                                              json::required("operationId", &StartCardPracticeInput::operation_id),
                                              json::required("cardIds", &StartCardPracticeInput::card_ids),
                                              json::required("shuffle", &StartCardPracticeInput::shuffle));
}

// `get_practice_card_window`.
struct PracticeCardWindowInput {
  std::string session_id;
  std::int64_t start_position = 0;
  std::int64_t limit = 0;
  friend bool operator==(const PracticeCardWindowInput&, const PracticeCardWindowInput&) = default;
};
constexpr auto describe_json(json::For<PracticeCardWindowInput>) {
  return json::record<PracticeCardWindowInput>(
      "PracticeCardWindowInput", json::required("sessionId", &PracticeCardWindowInput::session_id),
      json::required("startPosition", &PracticeCardWindowInput::start_position),
      json::required("limit", &PracticeCardWindowInput::limit));
}

// `refresh_practice_after_card_edit`.
struct RefreshPracticeAfterCardEditInput {
  std::string session_id;
  std::string note_id;
  std::int64_t start_position = 0;
  friend bool operator==(const RefreshPracticeAfterCardEditInput&, const RefreshPracticeAfterCardEditInput&) = default;
};
constexpr auto describe_json(json::For<RefreshPracticeAfterCardEditInput>) {
  using R = RefreshPracticeAfterCardEditInput;
  return json::record<R>("RefreshPracticeAfterCardEditInput", json::required("sessionId", &R::session_id),
                         json::required("noteId", &R::note_id),
                         json::required("startPosition", &R::start_position));
}

// `start_selected_practice`: the selection members as in PracticeWorkloadInput.
struct StartPracticeInput {
  std::string operation_id;
  std::vector<std::string> subject_ids;
  std::vector<std::string> deck_ids;
  std::vector<std::string> tag_ids;
  bool shuffle = false;
  std::string mode;
  friend bool operator==(const StartPracticeInput&, const StartPracticeInput&) = default;
};
constexpr auto describe_json(json::For<StartPracticeInput>) {
  using R = StartPracticeInput;
  return json::record<R>("StartPracticeInput", json::required("operationId", &R::operation_id),
                         json::defaulted("subjectIds", &R::subject_ids), json::defaulted("deckIds", &R::deck_ids),
                         json::defaulted("tagIds", &R::tag_ids), json::required("shuffle", &R::shuffle),
                         json::required("mode", &R::mode));
}

// `resume_practice_session`.
struct ResumePracticeSessionInput {
  std::string session_id;
  friend bool operator==(const ResumePracticeSessionInput&, const ResumePracticeSessionInput&) = default;
};
constexpr auto describe_json(json::For<ResumePracticeSessionInput>) {
  return json::record<ResumePracticeSessionInput>(
      "ResumePracticeSessionInput", json::required("sessionId", &ResumePracticeSessionInput::session_id));
}

// One occlusion attempt of a practice session: the session, the card and its instance.
struct AttemptIdentityInput {
  std::string session_id;
  std::string card_id;
  std::string instance_id;
  friend bool operator==(const AttemptIdentityInput&, const AttemptIdentityInput&) = default;
};
constexpr auto describe_json(json::For<AttemptIdentityInput>) {
  return json::record<AttemptIdentityInput>("AttemptIdentityInput",
                                            json::required("sessionId", &AttemptIdentityInput::session_id),
                                            json::required("cardId", &AttemptIdentityInput::card_id),
                                            json::required("instanceId", &AttemptIdentityInput::instance_id));
}

// `read_practice_occlusion_image`.
struct OcclusionImageInput {
  AttemptIdentityInput target;
  std::int64_t expected_revision = 0;
  std::uint32_t maximum_edge = 0;
  friend bool operator==(const OcclusionImageInput&, const OcclusionImageInput&) = default;
};
constexpr auto describe_json(json::For<OcclusionImageInput>) {
  using R = OcclusionImageInput;
  return json::record<R>("OcclusionImageInput", json::required("target", &R::target),
                         json::required("expectedRevision", &R::expected_revision),
                         json::required("maximumEdge", &R::maximum_edge));
}

}  // namespace tamrel
