#include "task_cancellation/document_task_runner.h"

#include "task_cancellation/generation_outcome.h"

namespace tamrel {

void finish_document_task_owner(const DocumentTaskScope& scope, const CommandError* failure) {
  auto slot = scope.owner_slot->lock();
  if (!slot || !(*slot)->has_value()) return;
  finish_generation_operation(***slot, failure);
}

}  // namespace tamrel
