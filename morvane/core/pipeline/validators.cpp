#include "morvane/core/pipeline/validators.h"

#include <map>
#include <mutex>
#include <shared_mutex>
#include <string>

namespace morvane {
namespace {

struct ValidatorRegistry {
  std::shared_mutex mutex;
  std::map<std::string, std::vector<std::shared_ptr<Validator>>, std::less<>> by_name;
};

ValidatorRegistry& validator_registry() {
  static auto* registry = new ValidatorRegistry();
  return *registry;
}

}  // namespace

void register_validator(std::shared_ptr<Validator> validator) {
  ValidatorRegistry& registry = validator_registry();
  std::unique_lock lock(registry.mutex);
  registry.by_name[std::string(validator->name())].push_back(std::move(validator));
}

void remove_validator(std::string_view name) {
  ValidatorRegistry& registry = validator_registry();
  std::unique_lock lock(registry.mutex);
  if (const auto found = registry.by_name.find(name); found != registry.by_name.end()) {
    registry.by_name.erase(found);
  }
}

std::vector<std::shared_ptr<Validator>> registered_validators() {
  ValidatorRegistry& registry = validator_registry();
  std::shared_lock lock(registry.mutex);
  std::vector<std::shared_ptr<Validator>> validators;
  for (const auto& [name, list] : registry.by_name) {
    validators.insert(validators.end(), list.begin(), list.end());
  }
  return validators;
}

}  // namespace morvane
