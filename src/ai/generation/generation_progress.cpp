#include "ai/generation/generation_progress.h"

#include <mutex>
#include <utility>

namespace tamrel::ai {
namespace {

std::mutex& hook_mutex() {
  static std::mutex mutex;
  return mutex;
}

ProviderRequestProgressHook& installed_hook() {
  static ProviderRequestProgressHook hook;
  return hook;
}

DocumentTaskRecoveryHook& installed_recovery_hook() {
  static DocumentTaskRecoveryHook hook;
  return hook;
}

}  // namespace

ProviderRequestProgressHook install_provider_request_progress_hook(ProviderRequestProgressHook hook) {
  std::lock_guard lock(hook_mutex());
  return std::exchange(installed_hook(), std::move(hook));
}

void note_provider_request_progress(const ProviderRequestProgress& progress) {
  ProviderRequestProgressHook hook;
  {
    std::lock_guard lock(hook_mutex());
    hook = installed_hook();
  }
  if (hook) hook(progress);
}

DocumentTaskRecoveryHook install_document_task_recovery_hook(DocumentTaskRecoveryHook hook) {
  std::lock_guard lock(hook_mutex());
  return std::exchange(installed_recovery_hook(), std::move(hook));
}

void record_document_task_recovery(std::string_view reason) {
  DocumentTaskRecoveryHook hook;
  {
    std::lock_guard lock(hook_mutex());
    hook = installed_recovery_hook();
  }
  if (hook) hook(reason);
}

}  // namespace tamrel::ai
