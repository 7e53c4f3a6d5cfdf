// SourceNotes: the notes the source-notes writer drafts from a document's sources (a title and
// sections of paragraphs and key points), and the first step of their reader
// validate_source_notes: decoding the reply by the command-input rules, every record refusing
// unknown keys. A reply that does not decode is refused with the start of its decoding message;
// the notes' content checks come after that step. Pure functions; any thread.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/command_error.h"
#include "base/json/codec.h"

namespace tamrel {

struct SourceNotesSection {
  std::string heading;
  std::vector<std::string> paragraphs;
  std::vector<std::string> key_points;
  friend bool operator==(const SourceNotesSection&, const SourceNotesSection&) = default;
};
constexpr auto describe_json(json::For<SourceNotesSection>) {
  return json::record<SourceNotesSection>("SourceNotesSection",
                                          json::required("heading", &SourceNotesSection::heading),
                                          json::required("paragraphs", &SourceNotesSection::paragraphs),
                                          json::required("keyPoints", &SourceNotesSection::key_points));
}

struct SourceNotes {
  std::string title;
  std::vector<SourceNotesSection> sections;
  friend bool operator==(const SourceNotes&, const SourceNotes&) = default;
};
constexpr auto describe_json(json::For<SourceNotes>) {
  return json::record<SourceNotes>("SourceNotes", json::required("title", &SourceNotes::title),
                                   json::required("sections", &SourceNotes::sections));
}

Result<SourceNotes> validate_source_notes(const json::Value& reply);
// The same from the reply's text; text that is not JSON (or nests deeper than 127 levels) is
// refused with the reader's message in place of the decoding message.
Result<SourceNotes> validate_source_notes_text(std::string_view reply);

}  // namespace tamrel
