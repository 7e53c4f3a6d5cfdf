#include "ai/generation/generation_task_context.h"

namespace tamrel::ai {
namespace {

thread_local const GenerationTaskContext* tls_context = nullptr;

}  // namespace

const GenerationTaskContext* current_generation_task_context() { return tls_context; }

ScopedGenerationTaskContext::ScopedGenerationTaskContext(GenerationTaskContext context)
    : context_(std::move(context)), previous_(tls_context) {
  tls_context = &*context_;
}

ScopedGenerationTaskContext::ScopedGenerationTaskContext(const std::optional<GenerationTaskContext>& captured)
    : context_(captured), previous_(tls_context) {
  tls_context = context_ ? &*context_ : nullptr;
}

ScopedGenerationTaskContext::~ScopedGenerationTaskContext() { tls_context = previous_; }

std::optional<GenerationTaskContext> capture_generation_task_context() {
  if (tls_context == nullptr) return std::nullopt;
  return *tls_context;
}

}  // namespace tamrel::ai
