// The progress hooks the request opening calls: inside a document generation task the live
// progress registry (owned by the document generation jobs) fills the current-request members of
// the task's progress record; elsewhere nothing happens. Until that registry installs its hook the
// default does nothing. Install on the wiring thread; the hook is called from any thread.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

namespace tamrel::ai {

struct ProviderRequestProgress {
  std::string_view stage;
  std::string_view provider;
  std::string_view model;
  std::uint64_t serialized_bytes = 0;
  std::uint64_t text_bytes = 0;
  std::uint64_t image_count = 0;
  std::uint64_t evidence_bytes = 0;
  std::uint64_t max_output_tokens = 0;
};

using ProviderRequestProgressHook = std::function<void(const ProviderRequestProgress&)>;

// Installs the hook and answers the previous one (an empty function restores the no-op).
ProviderRequestProgressHook install_provider_request_progress_hook(ProviderRequestProgressHook hook);

void note_provider_request_progress(const ProviderRequestProgress& progress);

// Counts one recovery of the named reason for the running document task (the same registry's hook).
using DocumentTaskRecoveryHook = std::function<void(std::string_view reason)>;
DocumentTaskRecoveryHook install_document_task_recovery_hook(DocumentTaskRecoveryHook hook);
void record_document_task_recovery(std::string_view reason);

}  // namespace tamrel::ai
