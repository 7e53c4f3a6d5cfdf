// The reply size summary: how large a provider's chat-completion reply was, without any of its
// text. The generation ledger stores it as `$.response` of a request's payload sizes when the
// request finishes, so that a reply is accounted for but never kept.
//
// The summary is one ordered JSON object: `visibleContentBytes` (the UTF-8 byte length of the
// string at /choices/0/message/content, 0 when there is none), then, only when that content is
// itself one JSON text (white space alone may follow it, nesting within the reader's limit) and
// an object, `<member>Bytes` for each of the known payload members it holds, in the fixed order
// below, valued the byte length of the member's compact JSON text (0 for null).
//
// Pure function of the reply; it never fails, and its work is linear in the reply's size. Any
// thread.
#pragma once

#include <array>
#include <string_view>

#include "base/json/value.h"

namespace tamrel::ai {

// The payload members measured, in the order their keys are written.
inline constexpr std::array<std::string_view, 14> kReplySizeMembers = {
    "cards",          "units",           "content",          "overview",           "keyPoints",
    "explanations",   "importantTerms",  "processSteps",     "comparisons",        "tables",
    "workedExamples", "retrievalChecks", "knowledgeUnitIds", "noLearningSourceIds"};

json::Value build_reply_size_summary(const json::Value& reply);

}  // namespace tamrel::ai
