#include "task_cancellation/generation_outcome.h"

namespace tamrel {

void finish_generation_operation(GenerationOperationOwner& owner, const CommandError* failure) {
  ai::close_generation_operation(owner.operation_id, owner.ledger, owner.finished, failure);
}

}  // namespace tamrel
