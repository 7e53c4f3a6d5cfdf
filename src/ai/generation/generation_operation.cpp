#include "ai/generation/generation_operation.h"

#include "ai/generation/ledger_statement.h"
#include "database/identifiers.h"
#include "database/immediate_transaction.h"
#include "logging/diagnostic_event.h"
#include "platform/wall_clock.h"

namespace tamrel::ai {
namespace {

using detail::run_ledger_statement;

CommandError already_running() {
  return CommandError("generation_already_running",
                      "Generation is already running for this source. No duplicate provider work was started.");
}

Result<std::string> insert_running_generation_operation(sqlite::Connection& connection,
                                                        std::optional<std::string_view> operation_id,
                                                        std::optional<std::string_view> document_id,
                                                        std::optional<std::string_view> collection_id,
                                                        std::string_view purpose) {
  auto transaction = database::begin_immediate(connection);
  if (!transaction) return std::unexpected(std::move(transaction.error()));
  if (document_id || collection_id) {
    auto statement = connection.prepare(
        "SELECT COUNT(*) FROM generation_operations WHERE state='running' AND "
        "((?1 IS NOT NULL AND document_id=?1) OR (?2 IS NOT NULL AND collection_id=?2))");
    if (!statement) return std::unexpected(database::database_error(statement.error()));
    if (auto bound = statement->bind_all(document_id, collection_id); !bound) {
      return std::unexpected(database::database_error(bound.error()));
    }
    if (auto row = statement->step_required_row(); !row) return std::unexpected(database::database_error(row.error()));
    auto count = statement->read_int64(0);
    if (!count) return std::unexpected(database::database_error(count.error()));
    if (*count != 0) return std::unexpected(already_running());
  }
  std::string id;
  if (operation_id) {
    id = *operation_id;
  } else {
    auto fresh = database::generate_random_id(connection);
    if (!fresh) return std::unexpected(std::move(fresh.error()));
    id = std::move(*fresh);
  }
  auto now = platform::current_unix_ms();
  if (!now) return std::unexpected(std::move(now.error()));
  auto inserted = run_ledger_statement(
      connection,
      "INSERT INTO generation_operations (id,purpose,document_id,collection_id,started_at,state) "
      "VALUES (?1,?2,?3,?4,?5,'running')",
      std::source_location::current(), id, purpose, document_id, collection_id, *now);
  if (!inserted) return std::unexpected(std::move(inserted.error()));
  if (auto committed = transaction->commit(); !committed) return std::unexpected(std::move(committed.error()));
  return id;
}

}  // namespace

GenerationOperation::GenerationOperation(GenerationOperation&& other) noexcept
    : scope_(other.scope_), finished_(other.finished_) {
  other.finished_ = true;
}

GenerationOperation::~GenerationOperation() {
  interrupt_released_generation_operation(scope_.operation_id, scope_.database, finished_);
}

GenerationScope GenerationOperation::hand_over() {
  finished_ = true;
  return scope_;
}

Result<GenerationOperation> start_generation_operation(const database::Database& database,
                                                       std::optional<std::string_view> operation_id,
                                                       std::optional<std::string_view> document_id,
                                                       std::optional<std::string_view> collection_id,
                                                       std::string_view purpose) {
  if (operation_id) {
    if (auto valid = database::validate_identifier(*operation_id, "generation operation"); !valid) {
      return std::unexpected(std::move(valid.error()));
    }
  }
  if (const auto target = document_id ? document_id : collection_id) {
    if (auto valid = database::validate_identifier(*target, "generation target"); !valid) {
      return std::unexpected(std::move(valid.error()));
    }
  }
  auto id = database::with_connection(database, [&](sqlite::Connection& connection) {
    return insert_running_generation_operation(connection, operation_id, document_id, collection_id, purpose);
  });
  if (!id) return std::unexpected(std::move(id.error()));
  emit_diagnostic_event(DiagnosticLevel::info, kGenerationLedgerTarget, "generation_operation_started",
                        "Started durable generation accounting; source and prompt content are not recorded.",
                        json::Value(json::Object{{"operationId", *id}, {"purpose", std::string(purpose)}}));
  return GenerationOperation(GenerationScope{.operation_id = std::move(*id), .database = database});
}

void finish_generation_operation(GenerationOperation& operation, const CommandError* failure) {
  close_generation_operation(operation.scope_.operation_id, operation.scope_.database, operation.finished_, failure);
}

Result<void> insert_generation_reuse_event(const database::Database& database, std::string_view operation_id,
                                           std::string_view stage, std::string_view cache_key) {
  return database::with_connection(database, [&](sqlite::Connection& connection) -> Result<void> {
    auto now = platform::current_unix_ms();
    if (!now) return std::unexpected(std::move(now.error()));
    auto inserted = run_ledger_statement(
        connection, "INSERT INTO generation_reuse_events (operation_id,stage,cache_key,created_at) VALUES (?1,?2,?3,?4)",
        std::source_location::current(), operation_id, stage, cache_key, *now);
    if (!inserted) return std::unexpected(std::move(inserted.error()));
    return {};
  });
}

Result<void> reconcile_interrupted_generation_work(const database::Database& database) {
  return database::with_connection(database, [&](sqlite::Connection& connection) -> Result<void> {
    auto transaction = database::begin_immediate(connection);
    if (!transaction) return std::unexpected(std::move(transaction.error()));
    auto now = platform::current_unix_ms();
    if (!now) return std::unexpected(std::move(now.error()));
    const std::string interrupted_code = "native_process_interrupted";
    const std::string outcome = generation_outcome_json("interrupted", &interrupted_code, false);
    const auto location = std::source_location::current();
    if (auto done = run_ledger_statement(connection,
                                         "UPDATE generation_operations SET state='interrupted',finished_at=?1,"
                                         "outcome_json=?2 WHERE state='running'",
                                         location, *now, outcome);
        !done) {
      return std::unexpected(std::move(done.error()));
    }
    if (auto done = run_ledger_statement(
            connection,
            "UPDATE generation_requests SET payload_bytes_json=json_set(payload_bytes_json,"
            "'$.nativeTask.state','interrupted','$.nativeTask.errorCode',?2,'$.nativeTask.reconciledAt',?1) "
            "WHERE json_extract(payload_bytes_json,'$.nativeTask.state')='running'",
            location, *now, interrupted_code);
        !done) {
      return std::unexpected(std::move(done.error()));
    }
    if (auto done = run_ledger_statement(
            connection, "UPDATE generation_requests SET status='interrupted',finished_at=?1 WHERE status='started'",
            location, *now);
        !done) {
      return std::unexpected(std::move(done.error()));
    }
    return transaction->commit();
  });
}

}  // namespace tamrel::ai
