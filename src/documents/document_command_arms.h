// The command arms of the document library: `get_document_generation_progress` (inline: the
// dispatcher reads the `Database` state, parameter "database", and the key `documentId`). Called
// from the program's wiring, on the wiring thread.
#pragma once

#include <string>

#include "base/command_error.h"
#include "base/json/value.h"
#include "database/database.h"
#include "ipc/dispatch/command_arm_registry.h"

namespace tamrel {

// The identifier must be 32 hexadecimal digits ("invalid_identifier", before any database
// work), the document must exist ("document_not_found"); answers its progress record or null.
Result<json::Value> get_document_generation_progress(const database::Database& database,
                                                     const std::string& document_id);

void register_document_command_arms(CommandArmRegistry& registry);

}  // namespace tamrel
