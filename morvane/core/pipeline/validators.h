// Validators check a finished result at the end of the pipeline; the first failure fails the
// extraction, whatever its kind. The process-wide validator registry starts empty and nothing in
// this system registers one; register_validator and remove_validator exist for tests and for
// hosts that add their own.
//
// Any thread. The registry's read/write lock is released before any validator runs; validators
// are shared objects called from any number of extractions at once.
#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "morvane/core/config/extraction_config.h"
#include "morvane/core/error/extraction_error.h"
#include "morvane/plugins/plugin.h"
#include "morvane/types/extracted_document.h"

namespace morvane {

class Validator : public virtual Plugin {
 public:
  [[nodiscard]] virtual bool should_validate(const ExtractedDocument& result,
                                             const ExtractionConfig& config) const = 0;
  virtual Result<void> validate(const ExtractedDocument& result,
                                const ExtractionConfig& config) const = 0;
};

// Validators are kept by name (sorted); one name may hold several, in registration order.
void register_validator(std::shared_ptr<Validator> validator);
// Removes every validator registered under `name`.
void remove_validator(std::string_view name);
// A copy of the registered validators in registry order.
std::vector<std::shared_ptr<Validator>> registered_validators();

}  // namespace morvane
