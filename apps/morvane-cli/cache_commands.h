// The cache sub-commands of morvane-cli (cache-key, engine-key, cache ...) and the configuration
// flags they share with extract: --default-config, --cache, --cache-namespace NS, --cache-ttl SECS,
// --adapter-config and --output-format NAME. Configurations and their encodings are never printed:
// they can hold provider keys.
#pragma once

#include <cstddef>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "morvane/core/config/extraction_config.h"

namespace morvane_cli {

struct ConfigFlags {
  bool default_config = false;
  bool adapter_config = false;
  bool cache = false;
  std::optional<std::string> cache_namespace;
  std::optional<std::uint64_t> cache_ttl_secs;
  std::optional<std::string> output_format;
};

// Consumes args[i] (and its value) when it is one of the configuration flags: true when taken,
// false when not one of them, the problem's text when its value is missing or malformed.
std::expected<bool, std::string> take_config_flag(const std::vector<std::string>& args,
                                                  std::size_t& i, ConfigFlags& flags);

// The starting configuration (the command line's own, the adapter's or the standard values) with
// the flags applied.
morvane::ExtractionConfig config_from_flags(const ConfigFlags& flags);

int run_cache_key(const std::vector<std::string>& args);
int run_engine_key(const std::vector<std::string>& args);
int run_cache(const std::vector<std::string>& args);

}  // namespace morvane_cli
