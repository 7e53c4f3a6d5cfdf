// The process-wide registry of post-processors: names in registration order, each with its
// processor, and a change counter that moves on every registration and removal so that the
// pipeline's per-stage cache knows when to rebuild. Registering a name again replaces the earlier
// processor (it is shut down, and the new one takes the end of the order).
//
// Any thread; one read/write lock guards the registry. Readers copy shared references out and
// release the lock before any processor runs; a processor's initialize and shutdown run under the
// write lock and must not touch the registry.
#pragma once

#include <cstdint>
#include <memory>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <vector>

#include "morvane/plugins/post_processor.h"

namespace morvane {

class PostProcessorRegistry {
 public:
  // Every registered name, in registration order.
  [[nodiscard]] std::vector<std::string> names() const;
  // Validates the name (validate_plugin_name) and initialises the processor; their errors are
  // returned and nothing changes. A shutdown failure of a replaced processor is returned after the
  // replacement is in place.
  Result<void> register_processor(std::shared_ptr<PostProcessor> processor);
  // Removes and shuts down `name`; an unknown name succeeds and changes nothing.
  Result<void> remove_processor(std::string_view name);
  [[nodiscard]] std::uint64_t change_counter() const;
  // The processors of one stage, in registration order.
  [[nodiscard]] std::vector<std::shared_ptr<PostProcessor>> processors_of_stage(
      ProcessingStage stage) const;

 private:
  struct Entry {
    std::string name;
    std::shared_ptr<PostProcessor> processor;
  };
  mutable std::shared_mutex mutex_;
  std::vector<Entry> entries_;
  std::uint64_t change_counter_ = 0;
};

PostProcessorRegistry& global_post_processor_registry();

}  // namespace morvane
