#include "documents/document_command_arms.h"

#include "database/identifiers.h"
#include "documents/document_errors.h"
#include "documents/document_generation_progress.h"
#include "documents/document_repository.h"
#include "ipc/dispatch/command_arms.h"

namespace tamrel {

Result<json::Value> get_document_generation_progress(const database::Database& database,
                                                     const std::string& document_id) {
  if (auto valid = database::validate_identifier(document_id, "document"); !valid) {
    return std::unexpected(std::move(valid.error()));
  }
  auto exists = document_exists(database, document_id);
  if (!exists) return std::unexpected(std::move(exists.error()));
  if (!*exists) return std::unexpected(document_errors::not_found());
  return read_document_generation_progress(document_id).value_or(json::Value());
}

void register_document_command_arms(CommandArmRegistry& registry) {
  add_inline_arm(registry, "get_document_generation_progress", CommandStatus::implemented,
                 get_document_generation_progress, state<database::Database>("database"),
                 argument<std::string>("documentId"));
}

}  // namespace tamrel
