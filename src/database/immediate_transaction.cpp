#include "database/immediate_transaction.h"

#include <utility>

#include "database/sqlite_error_mapping.h"

namespace tamrel::database {

ImmediateTransaction::ImmediateTransaction(ImmediateTransaction&& other) noexcept
    : connection_(std::exchange(other.connection_, nullptr)) {}

ImmediateTransaction::~ImmediateTransaction() {
  // SQLite ends the transaction itself after some failures (a full disk, an I/O error); a
  // ROLLBACK then would only fail.
  if (connection_ != nullptr && connection_->in_transaction()) {
    (void)connection_->exec_batch("ROLLBACK");
  }
}

Result<void> ImmediateTransaction::commit(std::source_location location) {
  if (auto committed = connection_->exec_batch("COMMIT"); !committed) {
    return std::unexpected(database_error(committed.error(), location));
  }
  connection_ = nullptr;
  return {};
}

Result<ImmediateTransaction> begin_immediate(sqlite::Connection& connection,
                                             std::source_location location) {
  if (auto begun = connection.exec_batch("BEGIN IMMEDIATE"); !begun) {
    return std::unexpected(database_error(begun.error(), location));
  }
  return ImmediateTransaction(connection);
}

}  // namespace tamrel::database
