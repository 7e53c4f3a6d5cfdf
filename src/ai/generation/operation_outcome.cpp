#include "ai/generation/operation_outcome.h"

#include <algorithm>
#include <optional>

#include "ai/generation/ledger_statement.h"
#include "base/json/codec.h"
#include "logging/diagnostic_event.h"
#include "platform/wall_clock.h"

namespace tamrel::ai {
namespace {

constexpr std::size_t kMaximumLedgerErrorCodeBytes = 80;

struct GenerationOutcome {
  std::int64_t schema_version = 1;
  std::string state;
  std::optional<std::string> error_code;
  bool result_observed = true;
  std::string artifact_publication = "not_observed";
};

constexpr auto describe_json(json::For<GenerationOutcome>) {
  using O = GenerationOutcome;
  return json::record<O>("GenerationOutcome", json::required("schemaVersion", &O::schema_version),
                         json::required("state", &O::state), json::optional("errorCode", &O::error_code),
                         json::required("resultObserved", &O::result_observed),
                         json::required("artifactPublication", &O::artifact_publication));
}

bool is_ledger_code_byte(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || c == '_'; }

json::Value optional_text(const std::string* text) { return text != nullptr ? json::Value(*text) : json::Value(); }

}  // namespace

std::string ledger_error_code(std::string_view code) {
  const bool kept = !code.empty() && code.size() <= kMaximumLedgerErrorCodeBytes &&
                    std::ranges::all_of(code, is_ledger_code_byte);
  return kept ? std::string(code) : std::string("unclassified_native_error");
}

std::string generation_outcome_json(std::string_view state, const std::string* error_code, bool result_observed) {
  GenerationOutcome outcome;
  outcome.state = state;
  if (error_code != nullptr) outcome.error_code = *error_code;
  outcome.result_observed = result_observed;
  return json::encode(outcome);
}

Result<void> update_generation_operation_outcome(const database::Database& ledger, std::string_view state,
                                                 std::string_view outcome_json, std::string_view operation_id) {
  return database::with_connection(ledger, [&](sqlite::Connection& connection) -> Result<void> {
    auto now = platform::current_unix_ms();
    if (!now) return std::unexpected(std::move(now.error()));
    auto changed = detail::run_ledger_statement(
        connection,
        "UPDATE generation_operations SET state=?1,finished_at=?2,outcome_json=?3 WHERE id=?4 AND "
        "state='running'",
        std::source_location::current(), state, *now, outcome_json, operation_id);
    if (!changed) return std::unexpected(std::move(changed.error()));
    return {};
  });
}

Result<void> set_generation_operation_state(const database::Database& ledger, std::string_view state,
                                            std::string_view operation_id) {
  return database::with_connection(ledger, [&](sqlite::Connection& connection) -> Result<void> {
    auto now = platform::current_unix_ms();
    if (!now) return std::unexpected(std::move(now.error()));
    auto changed = detail::run_ledger_statement(
        connection, "UPDATE generation_operations SET state=?1,finished_at=?2 WHERE id=?3 AND state='running'",
        std::source_location::current(), state, *now, operation_id);
    if (!changed) return std::unexpected(std::move(changed.error()));
    return {};
  });
}

void log_generation_accounting_incomplete(const Result<void>& write) {
  if (write) return;
  emit_diagnostic_event(DiagnosticLevel::warn, kGenerationLedgerTarget, "generation_accounting_incomplete",
                        "A diagnostic write failed; paid output and committed artifacts were not discarded.",
                        json::Value(json::Object{{"code", write.error().code}}));
}

void close_generation_operation(std::string_view operation_id, const database::Database& ledger, bool& finished,
                                const CommandError* failure) {
  if (finished) return;
  finished = true;
  const std::string_view state = failure == nullptr ? "complete" : "failed";
  const std::optional<std::string> error_code =
      failure == nullptr ? std::nullopt : std::optional<std::string>(ledger_error_code(failure->code));
  const std::string* code = error_code ? &*error_code : nullptr;
  log_generation_accounting_incomplete(
      update_generation_operation_outcome(ledger, state, generation_outcome_json(state, code), operation_id));
  emit_diagnostic_event(DiagnosticLevel::info, kGenerationLedgerTarget, "generation_operation_finished",
                        "The generation operation owner returned; diagnostic persistence is best effort.",
                        json::Value(json::Object{{"operation", std::string(operation_id)},
                                                 {"state", std::string(state)},
                                                 {"errorCode", optional_text(code)}}));
}

void interrupt_released_generation_operation(std::string_view operation_id, const database::Database& ledger,
                                             bool& finished) noexcept {
  if (finished) return;
  finished = true;
  try {
    log_generation_accounting_incomplete(set_generation_operation_state(ledger, "interrupted", operation_id));
    // The release note names the usage report script that reads these rows.
    emit_diagnostic_event(DiagnosticLevel::info, kGenerationLedgerTarget, "generation_operation_finished",
                          "Generation accounting is available through scripts/generation-usage.",
                          json::Value(json::Object{{"operationId", std::string(operation_id)},
                                                   {"state", "interrupted"}}));
  } catch (...) {
    // A release runs from destructors: an allocation failure here must not end the process.
  }
}

}  // namespace tamrel::ai
