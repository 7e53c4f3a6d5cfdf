#include "ai/generation/generation_request.h"

#include <cmath>
#include <limits>

#include "ai/generation/ledger_statement.h"
#include "ai/generation/operation_outcome.h"
#include "ai/generation/reply_size_summary.h"
#include "ai/usage/token_usage.h"
#include "base/json/writer.h"
#include "base/utf8.h"
#include "database/identifiers.h"
#include "database/immediate_transaction.h"
#include "platform/wall_clock.h"

namespace tamrel::ai {
namespace {

using detail::run_ledger_statement;

constexpr std::int64_t kMaxStoredCount = std::numeric_limits<std::int64_t>::max();
constexpr std::size_t kModelCharacters = 256;
constexpr std::size_t kResponseIdCharacters = 256;
constexpr std::size_t kCodeCharacters = 80;

std::optional<std::string_view> string_prefix(const json::Value* value, std::size_t characters) {
  if (value == nullptr || !value->is_string()) return std::nullopt;
  return utf8::prefix_scalars(value->as_string(), characters);
}

std::optional<std::string_view> code_prefix(std::optional<std::string_view> code) {
  if (!code) return std::nullopt;
  return utf8::prefix_scalars(*code, kCodeCharacters);
}

std::optional<std::int64_t> usage_count(const std::optional<json::Value>& usage, std::string_view pointer) {
  if (!usage) return std::nullopt;
  return ledger_token_count(find_json_pointer(*usage, pointer));
}

}  // namespace

std::optional<std::int64_t> ledger_token_count(const json::Value* value) {
  if (value == nullptr) return std::nullopt;
  if (value->kind() == json::Value::Kind::Unsigned) {
    if (value->as_u64() > static_cast<std::uint64_t>(kMaxStoredCount)) return std::nullopt;
    return static_cast<std::int64_t>(value->as_u64());
  }
  if (value->kind() == json::Value::Kind::Signed && value->as_i64() >= 0) return value->as_i64();
  return std::nullopt;
}

Result<std::string> insert_generation_request(const database::Database& database, std::string_view operation_id,
                                              std::string_view stage, std::string_view request_key,
                                              std::string_view provider, std::string_view model,
                                              const json::Value& payload, std::uint64_t max_output_tokens) {
  const std::string payload_text = json::write(payload);
  const std::int64_t stored_max_output =
      max_output_tokens > static_cast<std::uint64_t>(kMaxStoredCount) ? kMaxStoredCount
                                                                       : static_cast<std::int64_t>(max_output_tokens);
  const std::string_view stored_model = utf8::prefix_scalars(model, kModelCharacters);
  return database::with_connection(database, [&](sqlite::Connection& connection) -> Result<std::string> {
    auto transaction = database::begin_immediate(connection);
    if (!transaction) return std::unexpected(std::move(transaction.error()));
    auto id = database::generate_random_id(connection);
    if (!id) return std::unexpected(std::move(id.error()));
    auto now = platform::current_unix_ms();
    if (!now) return std::unexpected(std::move(now.error()));
    auto inserted = run_ledger_statement(
        connection,
        "INSERT INTO generation_requests (id,operation_id,stage,request_key,attempt,provider,model,status,"
        "started_at,payload_bytes_json,max_output_tokens) VALUES (?1,?2,?3,?4,(SELECT COALESCE(MAX(attempt),0)+1 "
        "FROM generation_requests WHERE operation_id=?2 AND stage=?3 AND request_key=?4),?5,?6,'started',?7,?8,?9)",
        std::source_location::current(), *id, operation_id, stage, request_key, provider, stored_model, *now,
        payload_text, stored_max_output);
    if (!inserted) return std::unexpected(std::move(inserted.error()));
    if (auto committed = transaction->commit(); !committed) return std::unexpected(std::move(committed.error()));
    return std::move(*id);
  });
}

Result<void> finish_generation_request(const database::Database& database, std::string_view status,
                                       std::optional<std::string_view> error_code, std::string_view request_id) {
  return database::with_connection(database, [&](sqlite::Connection& connection) -> Result<void> {
    auto now = platform::current_unix_ms();
    if (!now) return std::unexpected(std::move(now.error()));
    auto changed = run_ledger_statement(
        connection,
        "UPDATE generation_requests SET status=?1,error_code=?2,finished_at=?3 WHERE id=?4 AND status='started'",
        std::source_location::current(), status, code_prefix(error_code), *now, request_id);
    if (!changed) return std::unexpected(std::move(changed.error()));
    return {};
  });
}

Result<void> record_generation_response(const database::Database& database, std::string_view request_id,
                                        const json::Value& response, const std::optional<json::Value>& usage,
                                        const GenerationResponseCounts& counts,
                                        std::optional<std::string_view> error_code) {
  return database::with_connection(database, [&](sqlite::Connection& connection) -> Result<void> {
    auto now = platform::current_unix_ms();
    if (!now) return std::unexpected(std::move(now.error()));
    const auto input_tokens = usage_count(usage, "/prompt_tokens");
    const auto cached_input_tokens = usage_count(usage, "/prompt_tokens_details/cached_tokens");
    const auto cache_write_tokens = usage_count(usage, "/prompt_tokens_details/cache_write_tokens");
    const auto response_id = string_prefix(response.find("id"), kResponseIdCharacters);
    const auto finish_reason = string_prefix(find_json_pointer(response, "/choices/0/finish_reason"), kCodeCharacters);
    const std::string summary = json::write(build_reply_size_summary(response));
    const std::string_view status = error_code ? "failed" : "response";
    auto changed = run_ledger_statement(
        connection,
        "UPDATE generation_requests SET finished_at=?1,input_tokens=?2,output_tokens=?3,reasoning_tokens=?4,"
        "cached_input_tokens=?5,cache_write_tokens=?6,total_tokens=?7,cost=?8,response_id=?9,finish_reason=?10,"
        "payload_bytes_json=json_set(payload_bytes_json,'$.response',json(?11)),status=?13,error_code=?14 "
        "WHERE id=?12 AND status='started'",
        std::source_location::current(), *now, input_tokens, counts.output_tokens, counts.reasoning_tokens,
        cached_input_tokens, cache_write_tokens, counts.total_tokens, counts.cost, response_id, finish_reason,
        summary, request_id, status, code_prefix(error_code));
    if (!changed) return std::unexpected(std::move(changed.error()));
    return {};
  });
}

Result<void> patch_generation_request_payload(const database::Database& database, std::string_view path,
                                              const json::Value& value, std::string_view request_id,
                                              std::string_view operation_id) {
  const std::string text = json::write(value);
  return database::with_connection(database, [&](sqlite::Connection& connection) -> Result<void> {
    auto changed = run_ledger_statement(
        connection,
        "UPDATE generation_requests SET payload_bytes_json=json_set(payload_bytes_json,?1,json(?2)) "
        "WHERE id=?3 AND operation_id=?4",
        std::source_location::current(), path, text, request_id, operation_id);
    if (!changed) return std::unexpected(std::move(changed.error()));
    return {};
  });
}

GenerationRequestRecord::GenerationRequestRecord(GenerationRequestRecord&& other) noexcept
    : scope_(other.scope_), request_id_(other.request_id_), finished_(other.finished_) {
  other.finished_ = true;
}

GenerationRequestRecord::~GenerationRequestRecord() {
  if (finished_) return;
  finished_ = true;
  try {
    log_generation_accounting_incomplete(
        finish_generation_request(scope_.database, "interrupted", std::nullopt, request_id_));
  } catch (...) {
    // Released from a destructor: a failure here must not end the process.
  }
}

void GenerationRequestRecord::record_provider_response_usage(const json::Value& response,
                                                             bool missing_counts_are_zero,
                                                             std::optional<std::string_view> error_code) {
  if (finished_) return;
  const std::optional<json::Value> usage = extract_token_usage(response);
  const auto absent_count = missing_counts_are_zero ? std::optional<std::int64_t>(0) : std::nullopt;
  GenerationResponseCounts counts;
  counts.output_tokens = usage_count(usage, "/completion_tokens");
  if (!counts.output_tokens) counts.output_tokens = absent_count;
  counts.reasoning_tokens = usage_count(usage, "/completion_tokens_details/reasoning_tokens");
  if (!counts.reasoning_tokens) counts.reasoning_tokens = absent_count;
  counts.total_tokens = usage_count(usage, "/total_tokens");
  const auto prompt = usage_count(usage, "/prompt_tokens");
  if (!counts.total_tokens && prompt && counts.output_tokens) {
    counts.total_tokens = *prompt > kMaxStoredCount - *counts.output_tokens ? kMaxStoredCount
                                                                            : *prompt + *counts.output_tokens;
  }
  if (const json::Value* cost = usage ? usage->find("cost") : nullptr; cost != nullptr && cost->is_number()) {
    const double value = cost->to_f64();
    if (std::isfinite(value) && !(value < 0.0)) counts.cost = value;
  }
  const Result<void> written = record_generation_response(scope_.database, request_id_, response, usage, counts,
                                                          error_code);
  finished_ = true;
  log_generation_accounting_incomplete(written);
}

}  // namespace tamrel::ai
