// Providers hand the application's repositories and state holders to the screens that need
// them: the owner of a scope looks an instance up by type and passes it to a screen's
// constructor. A lazy provider creates its instance on the first look-up.
#pragma once

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <utility>
#include <vector>

namespace quorvel {

template <typename T>
class Provider {
 public:
  // Hands out an instance that lives elsewhere (and longer than the provider).
  static Provider existing(T& instance) {
    Provider provider;
    provider._borrowed = &instance;
    return provider;
  }
  // Owns `instance` from now on.
  static Provider owning(std::unique_ptr<T> instance) {
    Provider provider;
    provider._owned = std::move(instance);
    return provider;
  }
  // Creates and owns the instance at the first get().
  static Provider lazy(std::function<std::unique_ptr<T>()> create) {
    Provider provider;
    provider._create = std::move(create);
    return provider;
  }

  // Hands out an instance that lives elsewhere and is made there at the first get().
  static Provider existingLazily(std::function<T&()> find) {
    Provider provider;
    provider._find = std::move(find);
    return provider;
  }

  T& get() {
    if (!_borrowed && _find) _borrowed = &std::exchange(_find, nullptr)();
    if (_borrowed) return *_borrowed;
    if (!_owned && _create) _owned = std::exchange(_create, nullptr)();
    if (!_owned) throw std::logic_error(std::string("provider made no ") + typeid(T).name());
    return *_owned;
  }
  bool isCreated() const { return _borrowed != nullptr || _owned != nullptr; }

 private:
  Provider() = default;

  T* _borrowed = nullptr;
  std::unique_ptr<T> _owned;
  std::function<std::unique_ptr<T>()> _create;
  std::function<T&()> _find;
};

// Providers by type. Instances a scope created are destroyed newest provider first.
class ProviderScope {
 public:
  ProviderScope() = default;
  ProviderScope(const ProviderScope&) = delete;
  ProviderScope& operator=(const ProviderScope&) = delete;
  ~ProviderScope() {
    while (!_entries.empty()) _entries.pop_back();
  }

  // Throws std::logic_error when the scope has a provider of T already.
  template <typename T>
  void add(Provider<T> provider) {
    if (find(typeid(T)) != nullptr) {
      throw std::logic_error(std::string("a provider of this type exists: ") + typeid(T).name());
    }
    _entries.push_back(
        Entry{std::type_index(typeid(T)), std::make_shared<Provider<T>>(std::move(provider))});
  }

  // The instance of T; throws std::out_of_range when the scope has no provider of T.
  template <typename T>
  T& get() {
    auto* entry = find(typeid(T));
    if (entry == nullptr) {
      throw std::out_of_range(std::string("no provider of ") + typeid(T).name());
    }
    return static_cast<Provider<T>*>(entry->provider.get())->get();
  }

  template <typename T>
  bool has() const {
    return const_cast<ProviderScope*>(this)->find(typeid(T)) != nullptr;
  }

 private:
  struct Entry {
    std::type_index type;
    std::shared_ptr<void> provider;
  };

  Entry* find(const std::type_info& type) {
    for (auto& entry : _entries) {
      if (entry.type == std::type_index(type)) return &entry;
    }
    return nullptr;
  }

  std::vector<Entry> _entries;
};

}  // namespace quorvel
