// Registers the stored question and knowledge payload checks in an open-check registry. Called by
// the program's wiring (and by tests) before the first library open; link
// tamrel_database_payloads and tamrel_database_schema to use it.
#pragma once

#include "database/knowledge_entry.h"
#include "database/open_checks.h"
#include "database/payload_entry.h"

namespace tamrel::database {

inline void register_stored_payload_checks(OpenCheckRegistry& registry) {
  registry.fill(OpenCheckSlot::questions, [](sqlite::Connection& connection, std::int64_t public_schema_version) {
    return check_question_payloads_at_entry(connection, public_schema_version);
  });
  // The knowledge check runs from public schema 14 on; the ladder decides when, not the check.
  registry.fill(OpenCheckSlot::knowledge, [](sqlite::Connection& connection, std::int64_t) {
    return check_knowledge_payloads_at_entry(connection);
  });
}

}  // namespace tamrel::database
