#include "document_figures/document_figure_command_arms.h"

#include "document_figures/document_figure_inputs.h"
#include "ipc/dispatch/command_arms.h"

namespace tamrel {

void register_document_figure_command_arms(CommandArmRegistry& registry) {
  add_decode_only_arm<DocumentFiguresInput>(registry, "find_document_figures");
  add_decode_only_arm<DocumentFiguresInput>(registry, "read_document_figures");
  add_decode_only_arm<DocumentFiguresInput>(registry, "get_document_figures");
  add_decode_only_arm<SetDocumentFigureHiddenInput>(registry, "set_document_figure_hidden");
  add_decode_only_arm<SetDocumentFiguresUseImagesInput>(registry, "set_document_figures_use_images");
}

}  // namespace tamrel
