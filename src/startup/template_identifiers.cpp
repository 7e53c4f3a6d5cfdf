#include "startup/template_identifiers.h"

namespace tamrel::template_identifier_detail {

Result<void> assign_identifier(sqlite::Connection& connection, std::optional<std::string>& identifier,
                               std::string_view label) {
  if (!identifier) {
    auto fresh = database::generate_random_id(connection);
    if (!fresh) return std::unexpected(std::move(fresh.error()));
    identifier = std::move(*fresh);
  }
  return database::validate_identifier(*identifier, label);
}

}  // namespace tamrel::template_identifier_detail
