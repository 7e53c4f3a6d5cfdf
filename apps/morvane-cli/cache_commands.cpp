#include "apps/morvane-cli/cache_commands.h"

#include <charconv>
#include <cstdio>
#include <filesystem>

#include <fmt/format.h>

#include "apps/morvane-cli/office_commands.h"
#include "morvane/cache/cleanup/cache_cleanup.h"
#include "morvane/cache/core/extraction_cache.h"
#include "morvane/cache/utilities/cache_utilities.h"
#include "morvane/core/config/adapter_config.h"
#include "morvane/core/config/config_defaults.h"
#include "morvane/core/extractor/cache_key.h"
#include "morvane/core/mime/mime_detection.h"
#include "morvane/engine/engine.h"

namespace morvane_cli {
namespace {

constexpr int kExitFailure = 1;

void print_error(const morvane::ExtractionError& error) {
  const std::string text = error.to_string();
  std::fprintf(stderr, "%s\n", text.c_str());
}

int write_stdout(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  return std::fflush(stdout) == 0 ? 0 : kExitFailure;
}

std::optional<std::uint64_t> parse_u64(const std::string& text) {
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::optional<double> parse_double(const std::string& text) {
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::optional<std::vector<std::uint8_t>> read_stream(std::FILE* stream) {
  std::vector<std::uint8_t> bytes;
  std::uint8_t block[65536];
  for (;;) {
    const std::size_t got = std::fread(block, 1, sizeof block, stream);
    bytes.insert(bytes.end(), block, block + got);
    if (got < sizeof block) break;
  }
  if (std::ferror(stream)) return std::nullopt;
  return bytes;
}

// The value after args[i], or nothing when it is missing.
std::optional<std::string> next_value(const std::vector<std::string>& args, std::size_t& i) {
  if (i + 1 >= args.size()) return std::nullopt;
  return args[++i];
}

}  // namespace

std::expected<bool, std::string> take_config_flag(const std::vector<std::string>& args,
                                                  std::size_t& i, ConfigFlags& flags) {
  const std::string& arg = args[i];
  if (arg == "--default-config") {
    flags.default_config = true;
  } else if (arg == "--adapter-config") {
    flags.adapter_config = true;
  } else if (arg == "--cache") {
    flags.cache = true;
  } else if (arg == "--cache-namespace" || arg == "--output-format") {
    auto value = next_value(args, i);
    if (!value) return std::unexpected(arg + " needs a value");
    (arg == "--cache-namespace" ? flags.cache_namespace : flags.output_format) = *value;
  } else if (arg == "--cache-ttl") {
    auto value = next_value(args, i);
    auto seconds = value ? parse_u64(*value) : std::nullopt;
    if (!seconds) return std::unexpected("--cache-ttl needs a whole number of seconds");
    flags.cache_ttl_secs = *seconds;
  } else {
    return false;
  }
  return true;
}

morvane::ExtractionConfig config_from_flags(const ConfigFlags& flags) {
  morvane::ExtractionConfig config;
  if (flags.default_config) {
    config = morvane::default_extraction_config();
  } else if (flags.adapter_config) {
    config = morvane::build_adapter_extraction_config();
  } else {
    config.url.allow_local_file_inputs = true;
    config.url.allow_file_uris = true;
  }
  if (flags.cache) config.use_cache = true;
  if (flags.cache_namespace) config.cache_namespace = flags.cache_namespace;
  if (flags.cache_ttl_secs) config.cache_ttl_secs = flags.cache_ttl_secs;
  if (flags.output_format) {
    config.output_format = morvane::OutputFormat::from_name(*flags.output_format);
  }
  return config;
}

int run_cache_key(const std::vector<std::string>& args) {
  ConfigFlags flags;
  std::optional<std::string> path;
  std::optional<std::string> mime_type;
  for (std::size_t i = 0; i < args.size(); ++i) {
    auto taken = take_config_flag(args, i, flags);
    if (!taken) return usage_error(taken.error());
    if (*taken) continue;
    if (args[i] == "--mime") {
      mime_type = next_value(args, i);
      if (!mime_type) return usage_error("--mime needs a value");
    } else if (!args[i].starts_with("--") && !path) {
      path = args[i];
    } else {
      return usage_error("cache-key takes FILE [--mime TYPE] and configuration flags");
    }
  }
  if (!path) return usage_error("cache-key needs a FILE");
  const morvane::ExtractionConfig config = config_from_flags(flags);
  // A given type is hashed as it stands; without one the type is detected as extraction would.
  auto settled = mime_type ? morvane::Result<std::string>(*mime_type)
                           : morvane::detect_or_validate_mime(std::filesystem::path(*path), std::nullopt);
  if (!settled) {
    print_error(settled.error());
    return kExitFailure;
  }
  auto content = morvane::hash_file_contents(*path);
  if (!content) {
    print_error(content.error());
    return kExitFailure;
  }
  const std::string config_hash = morvane::compute_cache_key(config, *settled);
  const std::string stem = morvane::ExtractionCache::stem(*content + "_" + config_hash);
  return write_stdout(
      fmt::format("content\t{}\nconfig\t{}\nstem\t{}\n", *content, config_hash, stem));
}

int run_engine_key(const std::vector<std::string>& args) {
  ConfigFlags flags;
  morvane::DocumentExtractorInput input;
  bool from_stdin = false;
  std::optional<std::string> bytes_file;
  for (std::size_t i = 0; i < args.size(); ++i) {
    auto taken = take_config_flag(args, i, flags);
    if (!taken) return usage_error(taken.error());
    if (*taken) continue;
    const std::string& arg = args[i];
    if (arg == "--stdin") {
      from_stdin = true;
      continue;
    }
    auto value = next_value(args, i);
    if (!value) return usage_error(arg + " needs a value");
    if (arg == "--bytes") {
      bytes_file = *value;
    } else if (arg == "--mime") {
      input.mime_type = *value;
    } else if (arg == "--name") {
      input.source_name = *value;
    } else {
      return usage_error("unknown option " + arg);
    }
  }
  if (from_stdin == bytes_file.has_value()) {
    return usage_error("engine-key needs exactly one of --stdin, --bytes FILE");
  }
  std::FILE* stream = from_stdin ? stdin : std::fopen(bytes_file->c_str(), "rb");
  if (stream == nullptr) {
    std::fprintf(stderr, "%s: cannot be opened\n", bytes_file->c_str());
    return kExitFailure;
  }
  input.bytes = read_stream(stream);
  if (!from_stdin) std::fclose(stream);
  if (!input.bytes) {
    std::fprintf(stderr, "the input could not be read\n");
    return kExitFailure;
  }
  input.kind = morvane::ExtractorInputKind::Bytes;
  const auto key = morvane::engine_cache_key(input, config_from_flags(flags));
  return write_stdout(fmt::format("{}\n", key.value_or("-")));
}

namespace {

struct EntryOptions {
  std::optional<std::string> cache_namespace;
  std::optional<std::uint64_t> ttl_secs;
  std::optional<std::string> source;
};

std::expected<EntryOptions, std::string> parse_entry_options(const std::vector<std::string>& args,
                                                             std::size_t first) {
  EntryOptions options;
  for (std::size_t i = first; i < args.size(); ++i) {
    const std::string& arg = args[i];
    auto value = next_value(args, i);
    if (!value) return std::unexpected(arg + " needs a value");
    if (arg == "--namespace") {
      options.cache_namespace = *value;
    } else if (arg == "--source") {
      options.source = *value;
    } else if (arg == "--ttl") {
      options.ttl_secs = parse_u64(*value);
      if (!options.ttl_secs) return std::unexpected("--ttl needs a whole number of seconds");
    } else {
      return std::unexpected("unknown option " + arg);
    }
  }
  return options;
}

int run_cache_entry(const std::vector<std::string>& args, bool write) {
  if (args.size() < 2) return usage_error("cache write|lookup needs a KEY");
  auto options = parse_entry_options(args, 2);
  if (!options) return usage_error(options.error());
  const morvane::ExtractionCache* cache = morvane::process_extraction_cache();
  if (cache == nullptr) {
    std::fprintf(stderr, "Cache error: the cache directory could not be created\n");
    return kExitFailure;
  }
  const std::string& key = args[1];
  if (write) {
    auto bytes = read_stream(stdin);
    if (!bytes) {
      std::fprintf(stderr, "standard input could not be read\n");
      return kExitFailure;
    }
    auto written = cache->write(key, std::move(*bytes), options->source, options->cache_namespace,
                                options->ttl_secs);
    if (!written) {
      print_error(written.error());
      return kExitFailure;
    }
    return 0;
  }
  auto found = cache->lookup(key, options->source, options->cache_namespace, options->ttl_secs);
  if (!found) {
    print_error(found.error());
    return kExitFailure;
  }
  if (!*found) return kExitAbsent;
  std::fwrite((*found)->data(), 1, (*found)->size(), stdout);
  return std::fflush(stdout) == 0 ? 0 : kExitFailure;
}

int run_cache_cleanup(const std::vector<std::string>& args,
                      const std::filesystem::path& directory) {
  double max_age_days = 30.0;
  double max_size_mb = 2000.0;
  double fraction = 0.8;
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string& arg = args[i];
    auto value = next_value(args, i);
    auto number = value ? parse_double(*value) : std::nullopt;
    if (!number) return usage_error(arg + " needs a number");
    if (arg == "--max-age-days") {
      max_age_days = *number;
    } else if (arg == "--max-size-mb") {
      max_size_mb = *number;
    } else if (arg == "--fraction") {
      fraction = *number;
    } else {
      return usage_error("unknown option " + arg);
    }
  }
  auto outcome = morvane::cache_cleanup(directory, max_age_days, max_size_mb, fraction);
  if (!outcome) {
    print_error(outcome.error());
    return kExitFailure;
  }
  return write_stdout(
      fmt::format("removed\t{}\nfreed_mb\t{:.1f}\n", outcome->removed_count, outcome->freed_mb));
}

}  // namespace

int run_cache(const std::vector<std::string>& args) {
  if (args.empty()) return usage_error("cache needs dir, stem, stats, cleanup, write or lookup");
  const std::string& action = args[0];
  const std::filesystem::path directory = morvane::cache_root_dir("extraction");
  if (action == "dir") return write_stdout(directory.string() + "\n");
  if (action == "stem") {
    if (args.size() != 2) return usage_error("cache stem needs a KEY");
    return write_stdout(morvane::ExtractionCache::stem(args[1]) + "\n");
  }
  if (action == "stats") {
    auto stats = morvane::scan_cache_directory(directory);
    if (!stats) {
      print_error(stats.error());
      return kExitFailure;
    }
    return write_stdout(
        fmt::format("files\t{}\nsize_mb\t{:.2f}\n", stats->total_files, stats->total_size_mb));
  }
  if (action == "cleanup") return run_cache_cleanup(args, directory);
  if (action == "write" || action == "lookup") return run_cache_entry(args, action == "write");
  return usage_error("unknown cache action " + action);
}

}  // namespace morvane_cli
