// Key-value store interface held by the identity and drive-history SDKs; the application's
// implementation keeps the values in the desktop's secure store.
#pragma once

#include <optional>
#include <string>

namespace vyrd_store {

// Marks an error of an operation that ended because the application is closing (its store or its
// transfers were closed under it): an expected end, passed on as a failure but never reported.
class EndedByClosing {
 public:
  virtual ~EndedByClosing() = default;
};

template <typename V>
class Store {
 public:
  virtual ~Store() = default;
  // Writes the value under the key, replacing what was there.
  virtual void add(const std::string& key, const V& value) = 0;
  // The value under the key, or none when absent.
  virtual std::optional<V> get(const std::string& key) = 0;
  // Deletes the key; false (and nothing changed) when it was absent.
  virtual bool del(const std::string& key) = 0;
};

}  // namespace vyrd_store
