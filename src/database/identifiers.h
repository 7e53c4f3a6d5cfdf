// Row and operation identifiers: 32 hexadecimal digits, the hex form of 16 random bytes.
// New ones are lower case and come from SQLite's random source on the caller's own connection
// (inside whatever transaction the caller holds); the check accepts either case and trims
// nothing. Any thread, on a connection it holds.
#pragma once

#include <source_location>
#include <string>
#include <string_view>

#include "base/command_error.h"
#include "database/sqlite/connection.h"

namespace tamrel::database {

// "SELECT lower(hex(randomblob(16)))"; a failure maps through database_error.
Result<std::string> generate_random_id(
    sqlite::Connection& connection,
    std::source_location location = std::source_location::current());

// Exactly 32 bytes of 0-9, a-f, A-F, else "invalid_identifier" / "The {label} identifier is
// invalid.".
Result<void> validate_identifier(std::string_view identifier, std::string_view label);

}  // namespace tamrel::database
