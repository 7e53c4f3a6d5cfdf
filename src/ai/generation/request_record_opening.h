// Opening a request's ledger row before the request is sent: measure the body, name its logical
// task, note how it relates to the operation's recovery budget and to the previous request of the
// same stage and provider (the common wire prefix, compared on at most the first 2 MiB kept in
// memory per stage and provider — never stored or logged), insert the row, and attach it to the
// native task that issued it.
//
// begin_generation_request is called by providers that do not stream (with a scope their caller
// handed them); the streaming drivers call open_streamed_request_record, which goes through the
// thread's generation task context and never fails. Any thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "ai/generation/generation_request.h"
#include "ai/generation/generation_scope.h"
#include "base/command_error.h"
#include "base/json/value.h"

namespace tamrel::ai {

inline constexpr std::size_t kCachePrefixSampleLimit = 2'097'152;

// Without a request key the row's key is the body's wire hash. The insert's failure is returned
// (no row); the shared states stay updated.
Result<GenerationRequestRecord> begin_generation_request(const GenerationScope& scope, std::string_view stage,
                                                         const json::Value& body,
                                                         std::optional<std::string_view> request_key,
                                                         std::string_view provider);

// Through the thread's generation task context; none outside one. A failed opening marks the
// native task's current request "linkage_lost", logs "generation_accounting_incomplete" and
// answers none: the request then goes out untracked, its result unchanged.
std::optional<GenerationRequestRecord> open_streamed_request_record(const json::Value& body);

// The AI task kind for the module file a document task's code lives in ("unclassified" when the
// file name is not one of the known modules).
std::string_view ai_task_kind_for_source_file(std::string_view source_path);

}  // namespace tamrel::ai
