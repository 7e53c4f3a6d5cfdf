// The secure credential store of the platform runtime: secrets (AI provider keys, the device's
// sync identity) kept by the operating system, never in the library. An entry is addressed by a
// service name (the application identifier, a full stop and the caller's namespace word) and an
// account text. Failures fall in two categories: the store cannot be reached or used at all
// (Unavailable), or anything else (Failed); a missing entry is no failure.
//
// Two stores are built here: the one the desktop runtime uses until the operating system's store
// is wired in, which answers Unavailable to every call so that keys stay for the session only
// (there is never a plaintext fallback), and an in-memory store for tests and --fake-platform.
// Every store accepts calls from any thread.
#pragma once

#include <cstdint>
#include <expected>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace tamrel::platform {

struct CredentialKey {
  std::string account;
  std::string namespace_word;  // e.g. "ai_provider"
};

enum class CredentialFailure : std::uint8_t { Unavailable, Failed };

class SecureCredentialStore {
 public:
  virtual ~SecureCredentialStore() = default;
  // Whether the store can persist secrets; it never writes to find out.
  virtual bool probe_availability() = 0;
  // The secret, or none when there is no entry.
  virtual std::expected<std::optional<std::string>, CredentialFailure> read_secret(const CredentialKey& key) = 0;
  virtual std::expected<void, CredentialFailure> write_secret(const CredentialKey& key, std::string_view secret) = 0;
  // A missing entry counts as deleted.
  virtual std::expected<void, CredentialFailure> delete_secret(const CredentialKey& key) = 0;
};

// The service name of `key` for an application: identifier + "." + namespace word.
std::string credential_service_name(std::string_view application_identifier, const CredentialKey& key);

class UnavailableCredentialStore final : public SecureCredentialStore {
 public:
  explicit UnavailableCredentialStore(std::string application_identifier)
      : application_identifier_(std::move(application_identifier)) {}

  bool probe_availability() override { return false; }
  std::expected<std::optional<std::string>, CredentialFailure> read_secret(const CredentialKey&) override;
  std::expected<void, CredentialFailure> write_secret(const CredentialKey&, std::string_view) override;
  std::expected<void, CredentialFailure> delete_secret(const CredentialKey&) override;

  [[nodiscard]] const std::string& application_identifier() const { return application_identifier_; }

 private:
  std::string application_identifier_;
};

class InMemoryCredentialStore final : public SecureCredentialStore {
 public:
  explicit InMemoryCredentialStore(std::string application_identifier)
      : application_identifier_(std::move(application_identifier)) {}

  bool probe_availability() override { return true; }
  std::expected<std::optional<std::string>, CredentialFailure> read_secret(const CredentialKey& key) override;
  std::expected<void, CredentialFailure> write_secret(const CredentialKey& key, std::string_view secret) override;
  std::expected<void, CredentialFailure> delete_secret(const CredentialKey& key) override;

 private:
  using Address = std::pair<std::string, std::string>;  // service name, account
  Address address_of(const CredentialKey& key) const;

  std::string application_identifier_;
  std::mutex mutex_;
  std::map<Address, std::string> entries_;
};

}  // namespace tamrel::platform
