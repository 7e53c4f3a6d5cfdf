// The process-wide install registry of the on-device models: one install state per model
// identifier (bytes received while a download runs, the text of the last failed install), in an
// ordered map under one mutex. The downloads, when a build has them, write it; the status
// commands only read it. A poisoned mutex makes every model look idle and error-free.
// Any thread; the mutex is held only for one lookup or one change.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "base/poisonable_mutex.h"
#include "speech_input/speech_model_catalog.h"

namespace tamrel {

struct ModelInstallState {
  std::optional<std::uint64_t> installing_bytes;
  std::optional<std::string> install_error;
  friend bool operator==(const ModelInstallState&, const ModelInstallState&) = default;
};

class ModelInstallRegistry {
 public:
  // The state kept under `model_id`, or the empty state.
  [[nodiscard]] ModelInstallState state_of(std::string_view model_id) const;

  // Replaces the state kept under `model_id`; a poisoned registry ignores it.
  void set_state(std::string_view model_id, ModelInstallState state);
  void clear(std::string_view model_id);

  // Poisons the mutex as a failure while it was held would.
  void poison_for_testing();

 private:
  mutable PoisonableMutex<std::map<std::string, ModelInstallState, std::less<>>> states_;
};

// The registry of the process.
ModelInstallRegistry& model_install_registry();

// The install state of `model` in `registry`.
ModelInstallState model_install_state(const SpeechModelDescriptor& model,
                                      const ModelInstallRegistry& registry = model_install_registry());

}  // namespace tamrel
