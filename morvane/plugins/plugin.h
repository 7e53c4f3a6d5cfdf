// Plugin is what every extractor and renderer of the library answers about itself: its name (the
// registration key), version, set-up and tear-down, description and author.
//
// Implementations are shared, reference-counted objects that may be called from any thread.
#pragma once

#include <string>
#include <string_view>

#include "morvane/core/error/extraction_error.h"

namespace morvane {

class Plugin {
 public:
  virtual ~Plugin() = default;

  [[nodiscard]] virtual std::string_view name() const = 0;
  [[nodiscard]] virtual std::string version() const = 0;
  virtual Result<void> initialize() = 0;
  virtual Result<void> shutdown() = 0;
  [[nodiscard]] virtual std::string_view description() const = 0;
  [[nodiscard]] virtual std::string_view author() const = 0;
};

}  // namespace morvane
