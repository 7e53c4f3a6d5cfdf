// The reply of the document-generation contract probe that the provider test runs against a
// model: the model is asked, through the same structured-output path real document work uses, for
// exactly two synthetic cards (a basic card and a cloze card). DocumentSchemaProbePayload holds
// the decoded `cards`; each card is internally tagged by `type`, and every record, the card
// variants included, refuses unknown keys. The reader takes the model's answer as text. What the
// probe then checks in the decoded cards is the provider test's business. Pure; any thread.
#pragma once

#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/command_error.h"
#include "base/json/codec.h"

namespace tamrel {

struct ProbeBasicCard {
  std::string front;
  std::string back;
  std::vector<std::string> tags;
  friend bool operator==(const ProbeBasicCard&, const ProbeBasicCard&) = default;
};
constexpr auto describe_json(json::For<ProbeBasicCard>) {
  return json::record<ProbeBasicCard>("ProbeBasicCard", json::required("front", &ProbeBasicCard::front),
                                      json::required("back", &ProbeBasicCard::back),
                                      json::required("tags", &ProbeBasicCard::tags));
}

struct ProbeClozeCard {
  std::string text;
  std::vector<std::string> blanks;
  std::string mode;
  std::vector<std::string> tags;
  friend bool operator==(const ProbeClozeCard&, const ProbeClozeCard&) = default;
};
constexpr auto describe_json(json::For<ProbeClozeCard>) {
  return json::record<ProbeClozeCard>("ProbeClozeCard", json::required("text", &ProbeClozeCard::text),
                                      json::required("blanks", &ProbeClozeCard::blanks),
                                      json::required("mode", &ProbeClozeCard::mode),
                                      json::required("tags", &ProbeClozeCard::tags));
}

using DocumentSchemaProbeCard = std::variant<ProbeBasicCard, ProbeClozeCard>;

struct DocumentSchemaProbePayload {
  std::vector<DocumentSchemaProbeCard> cards;
  friend bool operator==(const DocumentSchemaProbePayload&, const DocumentSchemaProbePayload&) = default;
};
constexpr auto describe_json(json::For<DocumentSchemaProbePayload>) {
  return json::record<DocumentSchemaProbePayload>("DocumentSchemaProbePayload",
                                                  json::required("cards", &DocumentSchemaProbePayload::cards));
}

struct SchemaProbeError {
  // "ai_document_schema_probe_invalid", "The model returned invalid JSON for tamrel's
  // document-generation contract probe."
  static CommandError invalid_probe_reply();
};

// The decoded probe reply, or the fixed refusal for an answer that is not JSON or does not decode.
Result<DocumentSchemaProbePayload> read_document_schema_probe_reply(std::string_view answer);

}  // namespace tamrel

template <>
struct tamrel::json::Description<tamrel::DocumentSchemaProbeCard> {
  static constexpr auto value =
      json::tagged<tamrel::DocumentSchemaProbeCard>("DocumentSchemaProbeCard", "type",
                                                    json::variant<tamrel::ProbeBasicCard>("basic"),
                                                    json::variant<tamrel::ProbeClozeCard>("cloze"))
          .refusing_unknown_keys();
};
