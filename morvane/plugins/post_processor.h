// PostProcessor is a plug-in that works on a finished result after derivation, in one of three
// stages (early, middle, late) that the pipeline runs in that order. It is asked first whether
// it wants the result (should_process), then runs (process) and may change the result in place.
//
// Post-processors are shared, reference-counted objects called from any number of extractions
// at once, each call with its own result and configuration.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "morvane/core/config/extraction_config.h"
#include "morvane/core/error/extraction_error.h"
#include "morvane/plugins/plugin.h"
#include "morvane/types/extracted_document.h"

namespace morvane {

enum class ProcessingStage : std::uint8_t { Early = 0, Middle = 1, Late = 2 };

class PostProcessor : public virtual Plugin {
 public:
  virtual Result<void> process(ExtractedDocument& result, const ExtractionConfig& config) const = 0;
  [[nodiscard]] virtual ProcessingStage stage() const = 0;
  [[nodiscard]] virtual bool should_process(const ExtractedDocument& /*result*/,
                                            const ExtractionConfig& /*config*/) const {
    return true;
  }
};

// An immutable, shared list of the post-processors of one stage.
using PostProcessorList = std::shared_ptr<const std::vector<std::shared_ptr<PostProcessor>>>;

}  // namespace morvane
