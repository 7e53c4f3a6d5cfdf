#include "ai/profiles/ai_profile_command_arms.h"

#include "ai/profiles/ai_profile_reference_input.h"
#include "ai/profiles/embedding_profile_input.h"
#include "ipc/dispatch/command_arms.h"

namespace tamrel {

void register_ai_profile_command_arms(CommandArmRegistry& registry) {
  add_decode_only_arm<EmbeddingProfileInput>(registry, "list_embedding_models");
  add_decode_only_arm<EmbeddingProfileInput>(registry, "test_embedding_profile");
  add_decode_only_arm<AiProfileReferenceInput>(registry, "list_ai_provider_models");
  add_decode_only_arm<AiProfileReferenceInput>(registry, "test_ai_provider_profile");
}

}  // namespace tamrel
