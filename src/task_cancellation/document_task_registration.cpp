#include "task_cancellation/document_task_registration.h"

#include <utility>

#include "platform/wall_clock.h"
#include "task_cancellation/task_cancellation_errors.h"

namespace tamrel {

DocumentTaskRegistration::DocumentTaskRegistration(DocumentTaskScope scope, ScopeRegistration entry,
                                                   LearningTaskAdmission admission)
    : parts_(std::make_unique<Parts>(Parts{std::move(scope), std::move(entry), std::move(admission)})) {}

DocumentTaskRegistration& DocumentTaskRegistration::operator=(DocumentTaskRegistration&& other) noexcept {
  if (this != &other) {
    release();
    parts_ = std::move(other.parts_);
  }
  return *this;
}

DocumentTaskRegistration::~DocumentTaskRegistration() { release(); }

void DocumentTaskRegistration::release() noexcept {
  auto parts = std::move(parts_);
  if (!parts) return;
  parts->scope = DocumentTaskScope{};
  parts->entry.release();
  parts->admission.release();
}

Result<DocumentTaskRegistration> register_document_generation_task(std::string document_id,
                                                                   KeyedScopeRegistry& registry,
                                                                   LearningTaskRegistry& admission_registry) {
  auto admission = admission_registry.admit(AdmissionKind::ordinary);
  if (!admission) return std::unexpected(std::move(admission.error()));
  CancellationScope cancellation = new_cancellation_scope();
  auto entry = registry.register_scope(document_id, cancellation);
  if (!entry) {
    return std::unexpected(entry.error() == RegistryRefusal::unavailable
                               ? task_errors::document_task_registry_unavailable()
                               : task_errors::document_generation_already_running());
  }
  // Read once the document is known to be free, as the refusals above come first; a failing
  // clock releases the entry again with the admission.
  auto now = platform::current_unix_ms();
  if (!now) return std::unexpected(std::move(now.error()));
  DocumentTaskScope scope{
      .task_id = std::move(document_id),
      .cancellation = std::move(cancellation),
      .owner_slot = std::make_shared<GenerationOwnerSlot>(),
      .progress = std::make_shared<DocumentTaskProgress>(*now),
  };
  return DocumentTaskRegistration(std::move(scope), std::move(*entry), std::move(*admission));
}

}  // namespace tamrel
