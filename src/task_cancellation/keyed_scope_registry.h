// KeyedScopeRegistry: the running work of one kind (document tasks, learning operations,
// collection study-material operations), each entry an identifier and the cancellation scope of
// the work registered under it. The work's owner registers it and holds the returned
// ScopeRegistration while the work runs; control commands cancel through the registry by
// identifier.
//
// The registry has no texts of its own: it answers a RegistryRefusal, and each registry's
// operations (task_registries.h) turn that into their own error record. Its lock is poisonable
// and held only for one lookup and update, never across a wait or a callback: cancelling runs
// the scope's callbacks after the lock is released. Identifiers are compared exactly as given.
//
// Any thread may use a registry; a registration may be released on any thread.
#pragma once

#include <cstddef>
#include <expected>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/poisonable_mutex.h"
#include "task_cancellation/cancellation_scope.h"

namespace tamrel {

enum class RegistryRefusal {
  unavailable,         // the registry's lock is poisoned
  already_registered,  // the identifier has a running entry
};

class KeyedScopeRegistry;

// A registered entry, held by the work's owner. Releasing it (or dropping it) cancels the scope
// and then removes the entry under the registry's lock; a poisoned lock skips the removal.
// Move-only.
class ScopeRegistration {
 public:
  ScopeRegistration(ScopeRegistration&& other) noexcept;
  ScopeRegistration& operator=(ScopeRegistration&& other) noexcept;
  ScopeRegistration(const ScopeRegistration&) = delete;
  ScopeRegistration& operator=(const ScopeRegistration&) = delete;
  ~ScopeRegistration();

  void release() noexcept;

  [[nodiscard]] const std::string& key() const { return key_; }
  // The entry's scope (a clone shares it).
  [[nodiscard]] const CancellationScope& scope() const { return scope_; }

 private:
  friend class KeyedScopeRegistry;
  ScopeRegistration(std::shared_ptr<KeyedScopeRegistry> registry, std::string key, CancellationScope scope)
      : registry_(std::move(registry)), key_(std::move(key)), scope_(std::move(scope)) {}

  std::shared_ptr<KeyedScopeRegistry> registry_;  // null once released or moved from
  std::string key_;
  CancellationScope scope_;
};

// What cancel() found.
enum class CancelOutcome { cancelled, not_registered };

class KeyedScopeRegistry : public std::enable_shared_from_this<KeyedScopeRegistry> {
 public:
  static std::shared_ptr<KeyedScopeRegistry> create();

  KeyedScopeRegistry(const KeyedScopeRegistry&) = delete;
  KeyedScopeRegistry& operator=(const KeyedScopeRegistry&) = delete;

  // Adds an entry under `key` with `scope`; refused when `key` is already registered.
  std::expected<ScopeRegistration, RegistryRefusal> register_scope(std::string key,
                                                                   CancellationScope scope);

  // Cancels the scope registered under `key` and marks the entry cancel-requested.
  std::expected<CancelOutcome, RegistryRefusal> cancel(std::string_view key);

  // The entry under `key`, if any: whether a cancel was requested.
  std::expected<std::optional<bool>, RegistryRefusal> cancel_requested(std::string_view key);
  std::expected<std::size_t, RegistryRefusal> size();

  // Leaves the lock poisoned, as a holder that failed midway would (tests).
  void poison_for_testing();

 private:
  friend class ScopeRegistration;
  KeyedScopeRegistry() = default;
  void remove(const std::string& key, const CancellationScope& scope) noexcept;

  struct Entry {
    CancellationScope scope;
    bool cancel_requested = false;
  };
  PoisonableMutex<std::map<std::string, Entry, std::less<>>> entries_;
};

}  // namespace tamrel
