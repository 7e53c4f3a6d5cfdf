#include "ipc/dispatch/input_record_catalog.h"

#include "logging/panic_hook.h"

namespace tamrel {

void InputRecordCatalog::declare(std::string_view command, InputRecordDeclaration declaration) {
  auto [entry, created] = records_.try_emplace(declaration.name, declaration);
  if (!created && entry->second.keys != declaration.keys) {
    panic("Two different input records are named `" + declaration.name + "`.");
  }
  entry->second.commands.emplace_back(command);
  record_of_command_.insert_or_assign(std::string(command), declaration.name);
}

const InputRecordDeclaration* InputRecordCatalog::find(std::string_view record_name) const {
  auto found = records_.find(record_name);
  return found == records_.end() ? nullptr : &found->second;
}

const InputRecordDeclaration* InputRecordCatalog::of_command(std::string_view command) const {
  auto found = record_of_command_.find(command);
  return found == record_of_command_.end() ? nullptr : find(found->second);
}

}  // namespace tamrel
