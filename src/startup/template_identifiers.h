// Identifiers of card template fields and rules. A template sent for creation or update may hold
// new fields or rules without an identifier; before the template is written each of them gets a
// fresh identifier from the library database, and every identifier, new or old, must be 32
// hexadecimal characters (either case). It runs on the connection of the create or update
// transaction, so a refusal rolls the whole change back. The caller's thread, on a connection it
// holds.
#pragma once

#include <optional>
#include <span>
#include <string>

#include "base/command_error.h"
#include "database/identifiers.h"

namespace tamrel {

inline constexpr std::string_view kTemplateFieldLabel = "template field";
inline constexpr std::string_view kTemplateRuleLabel = "template rule";

namespace template_identifier_detail {
Result<void> assign_identifier(sqlite::Connection& connection, std::optional<std::string>& identifier,
                               std::string_view label);
}

// Fields, then rules, in order: a missing identifier is filled with a fresh one (its failure is
// the answer at once); then the identifier must pass the check ("invalid_identifier", "The
// template field identifier is invalid." / "The template rule identifier is invalid."). The
// first failure stops; earlier entries keep what they were given. `Field` and `Rule` are any
// records with a member `std::optional<std::string> id`.
template <class Field, class Rule>
Result<void> assign_template_identifiers(sqlite::Connection& connection, std::span<Field> fields,
                                         std::span<Rule> rules) {
  for (Field& field : fields) {
    if (auto assigned = template_identifier_detail::assign_identifier(connection, field.id, kTemplateFieldLabel);
        !assigned) {
      return assigned;
    }
  }
  for (Rule& rule : rules) {
    if (auto assigned = template_identifier_detail::assign_identifier(connection, rule.id, kTemplateRuleLabel);
        !assigned) {
      return assigned;
    }
  }
  return {};
}

}  // namespace tamrel
