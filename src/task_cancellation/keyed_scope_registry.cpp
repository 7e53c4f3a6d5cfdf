#include "task_cancellation/keyed_scope_registry.h"

#include <utility>

namespace tamrel {

ScopeRegistration::ScopeRegistration(ScopeRegistration&& other) noexcept
    : registry_(std::move(other.registry_)), key_(std::move(other.key_)), scope_(other.scope_) {}

ScopeRegistration& ScopeRegistration::operator=(ScopeRegistration&& other) noexcept {
  if (this != &other) {
    release();
    registry_ = std::move(other.registry_);
    key_ = std::move(other.key_);
    scope_ = other.scope_;
  }
  return *this;
}

ScopeRegistration::~ScopeRegistration() { release(); }

void ScopeRegistration::release() noexcept {
  auto registry = std::exchange(registry_, nullptr);
  if (!registry) return;
  scope_.cancel();
  registry->remove(key_, scope_);
}

std::shared_ptr<KeyedScopeRegistry> KeyedScopeRegistry::create() {
  return std::shared_ptr<KeyedScopeRegistry>(new KeyedScopeRegistry());
}

std::expected<ScopeRegistration, RegistryRefusal> KeyedScopeRegistry::register_scope(
    std::string key, CancellationScope scope) {
  auto entries = entries_.lock();
  if (!entries) return std::unexpected(RegistryRefusal::unavailable);
  if ((*entries)->contains(key)) return std::unexpected(RegistryRefusal::already_registered);
  (*entries)->emplace(key, Entry{scope, false});
  return ScopeRegistration(shared_from_this(), std::move(key), std::move(scope));
}

std::expected<CancelOutcome, RegistryRefusal> KeyedScopeRegistry::cancel(std::string_view key) {
  std::optional<CancellationScope> found;
  {
    auto entries = entries_.lock();
    if (!entries) return std::unexpected(RegistryRefusal::unavailable);
    const auto entry = (*entries)->find(key);
    if (entry == (*entries)->end()) return CancelOutcome::not_registered;
    entry->second.cancel_requested = true;
    found = entry->second.scope;
  }
  // Outside the lock: cancelling runs the scope's callbacks.
  found->cancel();
  return CancelOutcome::cancelled;
}

std::expected<std::optional<bool>, RegistryRefusal> KeyedScopeRegistry::cancel_requested(
    std::string_view key) {
  auto entries = entries_.lock();
  if (!entries) return std::unexpected(RegistryRefusal::unavailable);
  const auto entry = (*entries)->find(key);
  if (entry == (*entries)->end()) return std::optional<bool>();
  return std::optional<bool>(entry->second.cancel_requested);
}

std::expected<std::size_t, RegistryRefusal> KeyedScopeRegistry::size() {
  auto entries = entries_.lock();
  if (!entries) return std::unexpected(RegistryRefusal::unavailable);
  return (*entries)->size();
}

void KeyedScopeRegistry::remove(const std::string& key, const CancellationScope& scope) noexcept {
  auto entries = entries_.lock();
  if (!entries) return;
  const auto entry = (*entries)->find(key);
  // Only this registration's own entry: the key may not be taken by anyone else while it is
  // registered, but the check keeps a stray release from removing newer work.
  if (entry != (*entries)->end() && entry->second.scope.same_scope(scope)) (*entries)->erase(entry);
}

void KeyedScopeRegistry::poison_for_testing() { entries_.poison_for_testing(); }

}  // namespace tamrel
