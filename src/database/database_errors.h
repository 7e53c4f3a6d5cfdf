// The learner-facing error records of the library database core. Every SQLite failure reaches
// the learner as `database_failure()`; the detail goes only to the diagnostic log. Pure
// constructors; any thread.
#pragma once

#include <string_view>

#include "base/command_error.h"

namespace tamrel::database::errors {

// "database_error": any SQLite failure, whatever its kind.
CommandError database_failure();
// "database_lock_poisoned": an operation failed unexpectedly while it held the connection.
CommandError lock_poisoned();
// "invalid_identifier": "The {label} identifier is invalid."
CommandError invalid_identifier(std::string_view label);

}  // namespace tamrel::database::errors
