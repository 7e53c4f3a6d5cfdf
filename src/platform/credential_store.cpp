#include "platform/credential_store.h"

#include <string.h>

namespace tamrel::platform {

std::string credential_service_name(std::string_view application_identifier, const CredentialKey& key) {
  std::string name(application_identifier);
  name += '.';
  name += key.namespace_word;
  return name;
}

std::expected<std::optional<std::string>, CredentialFailure> UnavailableCredentialStore::read_secret(
    const CredentialKey&) {
  return std::unexpected(CredentialFailure::Unavailable);
}

std::expected<void, CredentialFailure> UnavailableCredentialStore::write_secret(const CredentialKey&,
                                                                                std::string_view) {
  return std::unexpected(CredentialFailure::Unavailable);
}

std::expected<void, CredentialFailure> UnavailableCredentialStore::delete_secret(const CredentialKey&) {
  return std::unexpected(CredentialFailure::Unavailable);
}

InMemoryCredentialStore::Address InMemoryCredentialStore::address_of(const CredentialKey& key) const {
  return {credential_service_name(application_identifier_, key), key.account};
}

std::expected<std::optional<std::string>, CredentialFailure> InMemoryCredentialStore::read_secret(
    const CredentialKey& key) {
  std::lock_guard lock(mutex_);
  auto found = entries_.find(address_of(key));
  if (found == entries_.end()) return std::optional<std::string>();
  return std::optional<std::string>(found->second);
}

std::expected<void, CredentialFailure> InMemoryCredentialStore::write_secret(const CredentialKey& key,
                                                                             std::string_view secret) {
  std::lock_guard lock(mutex_);
  std::string& stored = entries_[address_of(key)];
  explicit_bzero(stored.data(), stored.size());
  stored.assign(secret);
  return {};
}

std::expected<void, CredentialFailure> InMemoryCredentialStore::delete_secret(const CredentialKey& key) {
  std::lock_guard lock(mutex_);
  auto found = entries_.find(address_of(key));
  if (found != entries_.end()) {
    explicit_bzero(found->second.data(), found->second.size());
    entries_.erase(found);
  }
  return {};
}

}  // namespace tamrel::platform
