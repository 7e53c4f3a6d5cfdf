#include "ipc/dispatch/command_arm_registry.h"

#include <string>

#include "ipc/command_error_record.h"
#include "ipc/dispatch/command_task.h"
#include "logging/panic_hook.h"

namespace tamrel {

std::string_view command_status_word(CommandStatus status) {
  switch (status) {
    case CommandStatus::unavailable:
      return "unavailable";
    case CommandStatus::decode_only:
      return "decode-only";
    case CommandStatus::implemented:
      return "implemented";
  }
  return "unavailable";
}

CommandArmRegistry::CommandArmRegistry(const CommandTable& table)
    : table_(&table), entries_(table.rows().size()) {}

const CommandRow& CommandArmRegistry::row_for_registration(std::string_view name) const {
  const CommandRow* row = table_->find(name);
  if (row == nullptr) panic("No command `" + std::string(name) + "` in the command table; its arm cannot be registered.");
  return *row;
}

void CommandArmRegistry::add(std::string_view name, CommandKind kind, CommandStatus status, CommandArm arm) {
  const CommandRow& row = row_for_registration(name);
  if (row.kind != kind) {
    panic("The arm of `" + std::string(name) + "` is " + std::string(command_kind_word(kind)) +
          " but the command table says " + std::string(command_kind_word(row.kind)) + ".");
  }
  auto& entry = entries_[*table_->index_of(name)];
  if (entry.has_value()) panic("The command `" + std::string(name) + "` already has an arm.");
  entry = Entry{std::move(arm), status};
}

void CommandArmRegistry::add_interim_arms_for_the_rest() {
  const auto rows = table_->rows();
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (!entries_[i].has_value()) entries_[i] = Entry{interim_arm(rows[i].kind), CommandStatus::unavailable};
  }
}

const CommandArm* CommandArmRegistry::arm_of(std::string_view name) const {
  const auto index = table_->index_of(name);
  if (!index || !entries_[*index].has_value()) return nullptr;
  return &entries_[*index]->arm;
}

std::optional<CommandStatus> CommandArmRegistry::status_of(std::string_view name) const {
  const auto index = table_->index_of(name);
  if (!index || !entries_[*index].has_value()) return std::nullopt;
  return entries_[*index]->status;
}

CommandArm interim_arm(CommandKind kind) {
  if (kind == CommandKind::asynchronous) {
    return [](Invocation invocation, CommandHost& host) {
      start_command_task(host, std::move(invocation), [](Invocation& started, CommandHost&) {
        started.responder.reject(command_layer_errors::unavailable_in_this_build());
      });
    };
  }
  return [](Invocation invocation, CommandHost&) {
    invocation.responder.reject(command_layer_errors::unavailable_in_this_build());
  };
}

}  // namespace tamrel
