// A run of engine_extract on a thread of its own, for hosts that must stay responsive while a
// document is extracted: they poll wait_for (the application's adapter every 50 ms), may cancel,
// and collect the outcome with get. Cancelling sets the request's cancellation flag, which the
// extraction checks as it works; the run is never abandoned, so it ends with Cancelled or with its
// own outcome soon after. An exception escaping the run becomes an Other error value.
//
// A handle belongs to one thread at a time. Destroying it before the run ended cancels the run
// and waits for it.
#pragma once

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "morvane/engine/engine.h"

namespace morvane {

class EngineRun {
 public:
  ~EngineRun();
  EngineRun(const EngineRun&) = delete;
  EngineRun& operator=(const EngineRun&) = delete;

  // True once the run has ended (at once or within `timeout`).
  bool wait_for(std::chrono::milliseconds timeout);
  // Sets the run's cancellation flag; the run then ends at its next check.
  void cancel();
  // Waits for the end of the run and hands its outcome out; a second call answers an Other error.
  Result<ExtractionResult> get();

 private:
  friend Result<std::unique_ptr<EngineRun>> start_engine_extract(
      std::shared_ptr<const ExtractionEngine> engine, DocumentExtractorInput input,
      const ExtractionConfig& config);

  struct Outcome {
    std::mutex mutex;
    std::condition_variable ended;
    std::optional<Result<ExtractionResult>> result;
    bool done = false;
  };

  EngineRun() = default;

  std::shared_ptr<Outcome> outcome_ = std::make_shared<Outcome>();
  CancelToken cancel_token_;
  std::thread thread_;
  bool collected_ = false;
};

// Starts engine_extract(engine, input, config) on a new thread named "morvane-run". The run uses
// a copy of `config` carrying its cancellation flag (a new one when `config` has none). Fails
// with Other when the thread cannot be started.
Result<std::unique_ptr<EngineRun>> start_engine_extract(
    std::shared_ptr<const ExtractionEngine> engine, DocumentExtractorInput input,
    const ExtractionConfig& config);

}  // namespace morvane
