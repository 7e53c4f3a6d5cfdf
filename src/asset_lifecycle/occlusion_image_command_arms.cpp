#include "asset_lifecycle/occlusion_image_command_arms.h"

#include "asset_lifecycle/occlusion_image_inputs.h"
#include "ipc/dispatch/command_arms.h"

namespace tamrel {

void register_occlusion_image_command_arms(CommandArmRegistry& registry) {
  add_decode_only_arm<ImportImageInput>(registry, "prepare_occlusion_image");
  add_decode_only_arm<PreviewOcclusionInput>(registry, "preview_occlusion_image");
}

}  // namespace tamrel
