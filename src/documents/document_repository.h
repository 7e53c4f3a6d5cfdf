// Reads of the `documents` table. So far only whether a document exists, which the command
// layer asks before it reports on a document. Runs through the library connection's wrapper;
// any thread.
#pragma once

#include <string_view>

#include "base/command_error.h"
#include "database/database.h"

namespace tamrel {

// Whether a row of `documents` has `document_id`: one `SELECT EXISTS` through with_connection.
// "database_lock_poisoned" when the connection lock is poisoned; a failed query answers the
// SQLite mapper's "database_error" after logging "database_operation_failed".
Result<bool> document_exists(const database::Database& database, std::string_view document_id);

}  // namespace tamrel
