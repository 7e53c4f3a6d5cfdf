// ImmediateTransaction: the write transaction of an operation that changes a database, opened
// with BEGIN IMMEDIATE so that a conflicting writer on another connection is met at the start
// (after the connection's busy timeout), not at the first write. It commits only when asked;
// dropped without a commit it rolls back and ignores a failing rollback, so an early return
// leaves the database as it was before the BEGIN. Used on the thread that holds the connection;
// it must be dropped before the connection.
#pragma once

#include <source_location>

#include "base/command_error.h"
#include "database/sqlite/connection.h"

namespace tamrel::database {

class ImmediateTransaction {
 public:
  ImmediateTransaction(ImmediateTransaction&& other) noexcept;
  ImmediateTransaction& operator=(ImmediateTransaction&&) = delete;
  ImmediateTransaction(const ImmediateTransaction&) = delete;
  ImmediateTransaction& operator=(const ImmediateTransaction&) = delete;
  ~ImmediateTransaction();

  // COMMIT; a failure maps through database_error with the caller's location, and the
  // transaction stays open so that dropping the handle still rolls it back.
  Result<void> commit(std::source_location location = std::source_location::current());

 private:
  friend Result<ImmediateTransaction> begin_immediate(sqlite::Connection&, std::source_location);
  explicit ImmediateTransaction(sqlite::Connection& connection) : connection_(&connection) {}

  sqlite::Connection* connection_;  // null once committed or moved from
};

// Runs "BEGIN IMMEDIATE"; a failure maps through database_error with the caller's location.
Result<ImmediateTransaction> begin_immediate(
    sqlite::Connection& connection,
    std::source_location location = std::source_location::current());

}  // namespace tamrel::database
