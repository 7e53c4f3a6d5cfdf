// SyncSelection: what a device sync covers, as seven flags. `notes` and `lessons` default to
// false when absent (null is refused); the five others are required. Because the two defaulted
// members stand in the middle, the array form still needs all seven values: an array of three
// to five values fails at position 5, one of six at position 6. Plain values; any thread.
#pragma once

#include "base/json/codec.h"

namespace tamrel {

struct SyncSelection {
  bool flashcards = false;
  bool documents = false;
  bool study_guides = false;
  bool notes = false;
  bool lessons = false;
  bool api_settings = false;
  bool api_credentials = false;
  friend bool operator==(const SyncSelection&, const SyncSelection&) = default;
};
constexpr auto describe_json(json::For<SyncSelection>) {
  return json::record<SyncSelection>(
      "SyncSelection", json::required("flashcards", &SyncSelection::flashcards),
      json::required("documents", &SyncSelection::documents),
      json::required("studyGuides", &SyncSelection::study_guides), json::defaulted("notes", &SyncSelection::notes),
      json::defaulted("lessons", &SyncSelection::lessons), json::required("apiSettings", &SyncSelection::api_settings),
      json::required("apiCredentials", &SyncSelection::api_credentials));
}

}  // namespace tamrel
