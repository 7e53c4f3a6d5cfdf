#include "speech_input/model_install_registry.h"

namespace tamrel {

ModelInstallState ModelInstallRegistry::state_of(std::string_view model_id) const {
  auto states = states_.lock();
  if (!states) return {};
  const auto found = (*states)->find(model_id);
  if (found == (*states)->end()) return {};
  return found->second;
}

void ModelInstallRegistry::set_state(std::string_view model_id, ModelInstallState state) {
  auto states = states_.lock();
  if (!states) return;
  (**states)[std::string(model_id)] = std::move(state);
}

void ModelInstallRegistry::clear(std::string_view model_id) {
  auto states = states_.lock();
  if (!states) return;
  if (const auto found = (*states)->find(model_id); found != (*states)->end()) (*states)->erase(found);
}

void ModelInstallRegistry::poison_for_testing() { states_.poison_for_testing(); }

ModelInstallRegistry& model_install_registry() {
  static ModelInstallRegistry registry;
  return registry;
}

ModelInstallState model_install_state(const SpeechModelDescriptor& model, const ModelInstallRegistry& registry) {
  return registry.state_of(model.model_id);
}

}  // namespace tamrel
