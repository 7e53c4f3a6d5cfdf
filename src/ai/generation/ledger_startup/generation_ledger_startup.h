// The generation ledger at start-up: the "generation work" step of the start-up recovery sweeps
// what an earlier process left running (reconcile_interrupted_generation_work) and then installs
// the document-task starter bound to the library it swept, so that a document task's accounting
// opens a 'document_generation' operation for its document. The recovery runs again after a live
// restore, which rebinds the starter to the restored library.
//
// Register on the wiring thread before start-up runs.
#pragma once

#include "database/database.h"
#include "startup/external_file_recovery.h"

namespace tamrel {

void register_generation_ledger_recovery_step(ExternalFileRecovery& recovery);

// Installs the starter that opens a running 'document_generation' operation on `database` for
// the document a task works on.
void install_document_generation_operation_starter(const database::Database& database);

}  // namespace tamrel
