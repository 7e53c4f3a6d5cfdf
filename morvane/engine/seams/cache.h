// CacheSeam is the engine's result cache: `get` answers the exact bytes stored under a key, or
// nothing; `put` stores bytes under a key. Neither has an error outcome: a cache that cannot
// serve simply misses. NoopCacheSeam, the default, stores nothing.
//
// Implementations are shared by every caller of an engine and called from whichever thread runs
// an extraction, so they must be thread-safe; the default holds no state.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace morvane {

class CacheSeam {
 public:
  virtual ~CacheSeam() = default;
  virtual std::optional<std::vector<std::uint8_t>> get(std::string_view key) = 0;
  virtual void put(std::string_view key, std::vector<std::uint8_t> bytes) = 0;
};

class NoopCacheSeam final : public CacheSeam {
 public:
  std::optional<std::vector<std::uint8_t>> get(std::string_view /*key*/) override {
    return std::nullopt;
  }
  void put(std::string_view /*key*/, std::vector<std::uint8_t> /*bytes*/) override {}
};

}  // namespace morvane
