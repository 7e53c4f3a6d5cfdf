#include "morvane/plugins/registry/post_processor_registry.h"

#include <algorithm>
#include <mutex>

#include "morvane/plugins/registry/extractor_registry.h"

namespace morvane {

std::vector<std::string> PostProcessorRegistry::names() const {
  std::shared_lock lock(mutex_);
  std::vector<std::string> names;
  names.reserve(entries_.size());
  for (const auto& entry : entries_) names.push_back(entry.name);
  return names;
}

Result<void> PostProcessorRegistry::register_processor(std::shared_ptr<PostProcessor> processor) {
  std::string name(processor->name());
  if (auto valid = validate_plugin_name(name); !valid) return valid;
  std::unique_lock lock(mutex_);
  if (auto initialized = processor->initialize(); !initialized) return initialized;
  std::shared_ptr<PostProcessor> replaced;
  const auto found = std::find_if(entries_.begin(), entries_.end(),
                                  [&](const Entry& entry) { return entry.name == name; });
  if (found != entries_.end()) {
    replaced = std::move(found->processor);
    entries_.erase(found);
  }
  entries_.push_back(Entry{std::move(name), std::move(processor)});
  ++change_counter_;
  if (replaced) return replaced->shutdown();
  return {};
}

Result<void> PostProcessorRegistry::remove_processor(std::string_view name) {
  std::unique_lock lock(mutex_);
  const auto found = std::find_if(entries_.begin(), entries_.end(),
                                  [&](const Entry& entry) { return entry.name == name; });
  if (found == entries_.end()) return {};
  const std::shared_ptr<PostProcessor> removed = std::move(found->processor);
  entries_.erase(found);
  ++change_counter_;
  return removed->shutdown();
}

std::uint64_t PostProcessorRegistry::change_counter() const {
  std::shared_lock lock(mutex_);
  return change_counter_;
}

std::vector<std::shared_ptr<PostProcessor>> PostProcessorRegistry::processors_of_stage(
    ProcessingStage stage) const {
  std::shared_lock lock(mutex_);
  std::vector<std::shared_ptr<PostProcessor>> processors;
  for (const auto& entry : entries_) {
    if (entry.processor->stage() == stage) processors.push_back(entry.processor);
  }
  return processors;
}

PostProcessorRegistry& global_post_processor_registry() {
  // Never destroyed: extractions may still run while static destructors do.
  static auto* registry = new PostProcessorRegistry();
  return *registry;
}

}  // namespace morvane
