#include "database/database_errors.h"

#include <fmt/format.h>

namespace tamrel::database::errors {

CommandError database_failure() {
  return {"database_error",
          "The local database operation failed. See the tamrel diagnostic log for details."};
}

CommandError lock_poisoned() {
  return {"database_lock_poisoned",
          "The local database lock could not be acquired. Restart Tamrel."};
}

CommandError invalid_identifier(std::string_view label) {
  return {"invalid_identifier", fmt::format("The {} identifier is invalid.", label)};
}

}  // namespace tamrel::database::errors
