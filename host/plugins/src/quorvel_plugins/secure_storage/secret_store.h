#pragma once

#include <optional>
#include <stdexcept>
#include <string>

// GLib's cancellable, without GLib's headers here.
typedef struct _GCancellable GCancellable;

namespace quorvane {

// A failure of the desktop's secret service; the message never contains a stored value.
class SecretStoreError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Text values by key in the desktop's secret service (the per-user keyring), kept in the
// default keyring. Every item is tagged with the store's collection, so removeAll clears that
// collection only and other applications' secrets stay. Calls block until the service answered;
// they may run on any thread. cancel() ends the call in progress (and dismisses the keyring's
// unlock prompt it may be waiting on) and every later one with a failure.
class SecretStore {
 public:
  explicit SecretStore(std::string collection);
  ~SecretStore();
  SecretStore(const SecretStore&) = delete;
  SecretStore& operator=(const SecretStore&) = delete;

  const std::string& collection() const { return _collection; }
  std::optional<std::string> read(const std::string& key) const;
  void write(const std::string& key, const std::string& value) const;
  // True when there was an entry to delete.
  bool remove(const std::string& key) const;
  void removeAll() const;
  // Any thread.
  void cancel();

 private:
  std::string _collection;
  GCancellable* _cancellable;
};

}  // namespace quorvane
