#include "database/identifiers.h"

#include "database/database_errors.h"
#include "database/sqlite_error_mapping.h"

namespace tamrel::database {
namespace {

constexpr std::size_t kIdentifierLength = 32;

bool is_hex_digit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

}  // namespace

Result<std::string> generate_random_id(sqlite::Connection& connection,
                                       std::source_location location) {
  auto identifier = sqlite::query_single_value(connection, "SELECT lower(hex(randomblob(16)))",
                                               &sqlite::Statement::read_text);
  if (!identifier) return std::unexpected(database_error(identifier.error(), location));
  return std::move(*identifier);
}

Result<void> validate_identifier(std::string_view identifier, std::string_view label) {
  if (identifier.size() != kIdentifierLength)
    return std::unexpected(errors::invalid_identifier(label));
  for (const char c : identifier) {
    if (!is_hex_digit(c)) return std::unexpected(errors::invalid_identifier(label));
  }
  return {};
}

}  // namespace tamrel::database
