// The arm of `prepare_notebook_pdf`, so far decode-only: it decodes PrepareNotebookPdfInput
// exactly and answers the interim record. Called from the program's wiring, on the wiring
// thread.
#pragma once

#include "ipc/dispatch/command_arm_registry.h"

namespace tamrel {

void register_notebook_pdf_command_arms(CommandArmRegistry& registry);

}  // namespace tamrel
