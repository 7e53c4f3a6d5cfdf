#include "ipc/dispatch/command_signatures.h"

namespace tamrel {

void CommandSignatureCatalog::declare(std::string_view command, CommandSignatureWriter writer) {
  writers_.insert_or_assign(std::string(command), std::move(writer));
}

const CommandSignatureWriter* CommandSignatureCatalog::of_command(std::string_view command) const {
  auto found = writers_.find(command);
  return found == writers_.end() ? nullptr : &found->second;
}

}  // namespace tamrel
