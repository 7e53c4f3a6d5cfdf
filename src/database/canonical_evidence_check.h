// Registers the canonical evidence check in an open-check registry: every open of a library
// verifies all stored evidence payloads, occurrences and links and refuses the library with the
// check's sentence when any is unsupported, corrupt or inconsistent. Called by the program's
// wiring (and by tests) beside register_stored_payload_checks, before the first library open;
// link tamrel_database_schema to use it.
#pragma once

#include "database/open_checks.h"
#include "document_canonical_store/evidence_store.h"

namespace tamrel::database {

inline void register_canonical_evidence_check(OpenCheckRegistry& registry) {
  registry.fill(OpenCheckSlot::canonical_evidence, keep_message([](sqlite::Connection& connection) {
                  return document_canonical_store::read_canonical_evidence(connection);
                }));
}

}  // namespace tamrel::database
