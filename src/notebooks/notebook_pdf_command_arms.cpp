#include "notebooks/notebook_pdf_command_arms.h"

#include "ipc/dispatch/command_arms.h"
#include "notebooks/notebook_pdf_input.h"

namespace tamrel {

void register_notebook_pdf_command_arms(CommandArmRegistry& registry) {
  add_decode_only_arm<PrepareNotebookPdfInput>(registry, "prepare_notebook_pdf");
}

}  // namespace tamrel
