// The document task runners: move-only task objects that run one document job under its
// registration, so that any thread pool (or a plain thread) can run them.
//
//   run_registered_document_task(document_id, job): registers the document when the task runs
//     (register_document_generation_task), then runs the job as below. A registration failure is
//     the task's answer and the job never runs.
//   run_in_document_task_scope(registration, job): runs the job under a registration that the
//     spawner made itself.
//
// Running a task: the task's DocumentTaskScope becomes the thread's current scope for the whole
// run of the job; when the job returns, the generation ledger owner in the scope's slot (if the
// job started one and the slot's lock is usable) records the job's outcome; the registration is
// released; the job's own result is the task's answer. An exception escaping the job releases
// the registration without finishing the owner (its ledger row stays "running" for the ledger's
// start-up recovery) and goes on to the caller's panic capture. A task destroyed before it ran
// releases its registration without running the job.
//
// A job is any callable answering Result<T>; the runner is one design over T. A task runs once:
// running it again throws std::logic_error. Tasks are not shared between threads while running.
#pragma once

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

#include "base/command_error.h"
#include "task_cancellation/document_task_registration.h"

namespace tamrel {

// Finishes the ledger owner held in `scope`'s slot with the job's outcome (`failure` null for a
// success); nothing when the slot is empty or its lock poisoned.
void finish_document_task_owner(const DocumentTaskScope& scope, const CommandError* failure);

template <class T>
class DocumentTask {
 public:
  using Job = std::move_only_function<Result<T>()>;

  DocumentTask(std::string document_id, Job job) : start_(std::move(document_id)), job_(std::move(job)) {}
  DocumentTask(DocumentTaskRegistration registration, Job job)
      : start_(std::move(registration)), job_(std::move(job)) {}

  DocumentTask(DocumentTask&&) noexcept = default;
  DocumentTask& operator=(DocumentTask&&) noexcept = default;
  DocumentTask(const DocumentTask&) = delete;
  DocumentTask& operator=(const DocumentTask&) = delete;
  // Declaration order makes an unrun job go before its registration is released.
  ~DocumentTask() = default;

  Result<T> operator()() {
    if (!job_) throw std::logic_error("a document task runs only once");
    Job job = std::move(job_);
    job_ = nullptr;
    auto start = std::exchange(start_, std::monostate{});
    std::optional<DocumentTaskRegistration> registration;
    if (auto* document_id = std::get_if<std::string>(&start)) {
      auto registered = register_document_generation_task(std::move(*document_id));
      if (!registered) return std::unexpected(std::move(registered.error()));
      registration.emplace(std::move(*registered));
    } else {
      registration.emplace(std::move(std::get<DocumentTaskRegistration>(start)));
    }
    Result<T> result = [&] {
      ScopedCurrentDocumentTask current(registration->scope());
      return job();
    }();
    job = nullptr;
    finish_document_task_owner(registration->scope(), result ? nullptr : &result.error());
    registration->release();
    return result;
  }

 private:
  std::variant<std::monostate, std::string, DocumentTaskRegistration> start_;
  Job job_;
};

template <class Job>
using DocumentJobValue = typename std::invoke_result_t<Job&>::value_type;

template <class Job>
DocumentTask<DocumentJobValue<Job>> run_registered_document_task(std::string document_id, Job job) {
  return DocumentTask<DocumentJobValue<Job>>(std::move(document_id), std::move(job));
}

template <class Job>
DocumentTask<DocumentJobValue<Job>> run_in_document_task_scope(DocumentTaskRegistration registration, Job job) {
  return DocumentTask<DocumentJobValue<Job>>(std::move(registration), std::move(job));
}

}  // namespace tamrel
