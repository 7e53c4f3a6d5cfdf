// The generation task context: which operation, stage, request key and provider the provider
// request running on this thread belongs to. The provider slot installs it around the body of a
// document AI request; the streaming driver opens its ledger row through it; code outside any
// context finds none and its requests go out untracked.
//
// The context is a thread-local pointer installed by ScopedGenerationTaskContext, which restores
// the previous value on every exit path (return, exception). Work handed to another thread
// carries it with capture_generation_task_context and reinstalls it there.
#pragma once

#include <optional>
#include <string>
#include <utility>

#include "ai/generation/generation_scope.h"

namespace tamrel::ai {

struct GenerationTaskContext {
  GenerationScope scope;
  std::string stage;
  std::optional<std::string> request_key;
  std::string provider;  // provider kind name
};

// The running task's context, or null outside one. Valid while the installing guard lives.
const GenerationTaskContext* current_generation_task_context();

class ScopedGenerationTaskContext {
 public:
  explicit ScopedGenerationTaskContext(GenerationTaskContext context);
  // Reinstalls a captured context (or none) on the thread that runs handed-over work.
  explicit ScopedGenerationTaskContext(const std::optional<GenerationTaskContext>& captured);
  ScopedGenerationTaskContext(const ScopedGenerationTaskContext&) = delete;
  ScopedGenerationTaskContext& operator=(const ScopedGenerationTaskContext&) = delete;
  ~ScopedGenerationTaskContext();

 private:
  std::optional<GenerationTaskContext> context_;
  const GenerationTaskContext* previous_;
};

// A copy of the running context, for work that continues on another thread.
std::optional<GenerationTaskContext> capture_generation_task_context();

// Wraps `work` so that it runs under the context captured now, wherever it is called.
template <class Work>
auto with_captured_generation_task_context(Work work) {
  return [captured = capture_generation_task_context(), work = std::move(work)](auto&&... arguments) mutable {
    ScopedGenerationTaskContext installed(captured);
    return work(std::forward<decltype(arguments)>(arguments)...);
  };
}

}  // namespace tamrel::ai
