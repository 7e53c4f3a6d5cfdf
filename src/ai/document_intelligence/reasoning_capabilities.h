// DocumentReasoningCapabilities: what a model accepts for reasoning control, read from the
// stored value of its "reasoning_control" capability. Unlike command inputs it ignores unknown
// keys and requires nothing; a value that does not decode means the model has no reasoning
// capabilities, and nobody is told. Pure; any thread.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "base/json/codec.h"

namespace tamrel {

struct DocumentReasoningCapabilities {
  std::optional<std::vector<std::string>> supported_efforts;
  std::optional<std::string> default_effort;
  std::optional<bool> default_enabled;
  bool supports_max_tokens = false;
  bool mandatory = false;
  friend bool operator==(const DocumentReasoningCapabilities&, const DocumentReasoningCapabilities&) = default;
};
constexpr auto describe_json(json::For<DocumentReasoningCapabilities>) {
  return json::record<DocumentReasoningCapabilities>(
             "DocumentReasoningCapabilities",
             json::optional("supportedEfforts", &DocumentReasoningCapabilities::supported_efforts),
             json::optional("defaultEffort", &DocumentReasoningCapabilities::default_effort),
             json::optional("defaultEnabled", &DocumentReasoningCapabilities::default_enabled),
             json::defaulted("supportsMaxTokens", &DocumentReasoningCapabilities::supports_max_tokens),
             json::defaulted("mandatory", &DocumentReasoningCapabilities::mandatory))
      .ignoring_unknown_keys();
}

// The capabilities in `stored`, or none when it does not decode.
std::optional<DocumentReasoningCapabilities> decode_document_reasoning_capabilities(const json::Value& stored);

}  // namespace tamrel
