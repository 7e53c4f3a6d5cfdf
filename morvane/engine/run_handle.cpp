#include "morvane/engine/run_handle.h"

#include <exception>

#include "base/named_thread.h"

namespace morvane {

EngineRun::~EngineRun() {
  if (!thread_.joinable()) return;
  cancel();
  thread_.join();
}

bool EngineRun::wait_for(std::chrono::milliseconds timeout) {
  std::unique_lock lock(outcome_->mutex);
  return outcome_->ended.wait_for(lock, timeout, [this] { return outcome_->done; });
}

void EngineRun::cancel() { cancel_token_->cancel(); }

Result<ExtractionResult> EngineRun::get() {
  if (collected_) {
    return std::unexpected(ExtractionError::other("the extraction's outcome was already taken"));
  }
  {
    std::unique_lock lock(outcome_->mutex);
    outcome_->ended.wait(lock, [this] { return outcome_->done; });
  }
  if (thread_.joinable()) thread_.join();
  collected_ = true;
  return std::move(*outcome_->result);
}

Result<std::unique_ptr<EngineRun>> start_engine_extract(
    std::shared_ptr<const ExtractionEngine> engine, DocumentExtractorInput input,
    const ExtractionConfig& config) {
  std::unique_ptr<EngineRun> run(new EngineRun());
  ExtractionConfig run_config = config;
  if (!run_config.cancel_token) run_config.cancel_token = std::make_shared<CancellationFlag>();
  run->cancel_token_ = run_config.cancel_token;

  auto body = [outcome = run->outcome_, engine = std::move(engine), input = std::move(input),
               run_config = std::move(run_config)]() mutable {
    std::optional<Result<ExtractionResult>> result;
    try {
      result = engine_extract(*engine, std::move(input), run_config);
    } catch (const std::exception& error) {
      result = std::unexpected(
          ExtractionError::other(std::string("Extraction failed unexpectedly: ") + error.what()));
    } catch (...) {
      result = std::unexpected(ExtractionError::other("Extraction failed unexpectedly"));
    }
    std::lock_guard lock(outcome->mutex);
    outcome->result = std::move(result);
    outcome->done = true;
    outcome->ended.notify_all();
  };
  auto thread = tamrel::start_named_thread("morvane-run", std::move(body));
  if (!thread) {
    return std::unexpected(
        ExtractionError::other("The extraction thread could not start: " + thread.error()));
  }
  run->thread_ = std::move(*thread);
  return run;
}

}  // namespace morvane
