// The managed-state registry: the values that start-up publishes for the life of the process
// (the library database, the application paths, the runtimes) and that command wrappers look
// up by their type. One value per kind; a second publication of a kind is refused and the
// first value stays. Lookups of a kind that was not published answer an error naming it.
// There is one registry per process, owned by the desktop shell (Shell::managed_state()).
// Thread-safe: any thread may publish and look up at any time.
#pragma once

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>

#include "base/command_error.h"

namespace tamrel {

// The name that errors use for a kind: `T::kManagedStateKind` when the type declares one
// (e.g. "AppPaths"), otherwise its C++ type name.
template <class T>
std::string_view managed_state_kind() {
  if constexpr (requires { std::string_view(T::kManagedStateKind); }) {
    return T::kManagedStateKind;
  } else {
    static const std::string name = [] {
      int status = 0;
      char* demangled = abi::__cxa_demangle(typeid(T).name(), nullptr, nullptr, &status);
      std::string text = (status == 0 && demangled != nullptr) ? demangled : typeid(T).name();
      std::free(demangled);
      return text;
    }();
    return name;
  }
}

class ManagedStateRegistry {
 public:
  ManagedStateRegistry() = default;
  ManagedStateRegistry(const ManagedStateRegistry&) = delete;
  ManagedStateRegistry& operator=(const ManagedStateRegistry&) = delete;

  // Publishes the value of kind T. Refused when T was published before, or when `value` is
  // null; the registry is then unchanged.
  template <class T>
  Result<void> publish(std::shared_ptr<T> value) {
    return publish_erased(typeid(T), managed_state_kind<T>(), std::move(value));
  }
  template <class T>
  Result<void> publish(T value) {
    return publish<T>(std::make_shared<T>(std::move(value)));
  }

  // The published value of kind T, shared with the registry; it stays alive for as long as
  // the caller holds it.
  template <class T>
  Result<std::shared_ptr<T>> lookup() const {
    auto found = lookup_erased(typeid(T), managed_state_kind<T>());
    if (!found) return std::unexpected(std::move(found.error()));
    return std::static_pointer_cast<T>(std::move(*found));
  }

  template <class T>
  bool is_published() const {
    return lookup_erased(typeid(T), managed_state_kind<T>()).has_value();
  }

  static CommandError already_published(std::string_view kind);
  static CommandError not_published(std::string_view kind);
  static CommandError empty_publication(std::string_view kind);

 private:
  Result<void> publish_erased(std::type_index type, std::string_view kind, std::shared_ptr<void> value);
  Result<std::shared_ptr<void>> lookup_erased(std::type_index type, std::string_view kind) const;

  mutable std::shared_mutex mutex_;
  std::unordered_map<std::type_index, std::shared_ptr<void>> values_;
};

}  // namespace tamrel
