#include "ipc/records/generation_policy_input.h"

namespace tamrel {

// The member initialisers of GenerationPolicy are the default policy, so that a field the
// front end leaves out takes exactly the value given here.
GenerationPolicy default_generation_policy() { return GenerationPolicy{}; }

}  // namespace tamrel
