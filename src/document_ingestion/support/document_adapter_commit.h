// The commit guard: just before an adapter's output is stored, the adapter that the record's
// format selects now must still be the one selected when the run began and the one that wrote
// the record — identity, extraction backend and render backend ("none" when absent) compared
// byte for byte. Only then is the clock read once and the output persisted. Any refusal writes
// nothing. Any thread.
#pragma once

#include <string_view>

#include "base/command_error.h"
#include "database/database.h"
#include "document_ingestion/support/document_adapter.h"
#include "document_ingestion/support/document_adapter_table.h"

namespace tamrel::document_ingestion {

// What one adapter run produced, with the descriptor selected when the run began.
struct AdapterRunOutput {
  AdapterOutput output;
  DocumentAdapterDescriptor selected;
};

Result<void> validate_document_adapter_commit(const DocumentAdapterTable& table, const database::Database& database,
                                              std::string_view document_id, const AdapterRunOutput& run,
                                              bool mark_ready);

// The same over the process-wide table.
Result<void> validate_document_adapter_commit(const database::Database& database, std::string_view document_id,
                                              const AdapterRunOutput& run, bool mark_ready);

}  // namespace tamrel::document_ingestion
