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

// What the secure-storage plugin needs of a secret store: blocking calls on its worker thread,
// and a cancel that any thread may call.
class SecretBackend {
 public:
  virtual ~SecretBackend() = default;
  // Nothing when there is no such entry; an entry the keyring keeps locked (its unlock prompt
  // refused) is a failure.
  virtual std::optional<std::string> read(const std::string& key) const = 0;
  virtual void write(const std::string& key, const std::string& value) const = 0;
  // True when there was an entry to delete.
  virtual bool remove(const std::string& key) const = 0;
  virtual void removeAll() const = 0;
  virtual void cancel() = 0;
};

// Text values by key in the desktop's secret service (the per-user keyring), kept in the
// default keyring. Every item is tagged with the store's collection, so removeAll clears that
// collection only and other applications' secrets stay. Calls block until the service answered;
// they may run on any thread. cancel() asks the call in progress to end (dismissing the keyring's
// unlock prompt it may be waiting on; the keyring does not always let it go) and ends every
// later one with a failure.
class SecretStore : public SecretBackend {
 public:
  explicit SecretStore(std::string collection);
  ~SecretStore() override;
  SecretStore(const SecretStore&) = delete;
  SecretStore& operator=(const SecretStore&) = delete;

  const std::string& collection() const { return _collection; }
  std::optional<std::string> read(const std::string& key) const override;
  void write(const std::string& key, const std::string& value) const override;
  bool remove(const std::string& key) const override;
  void removeAll() const override;
  // Any thread.
  void cancel() override;

 private:
  bool hasLockedItem(const std::string& key) const;

  std::string _collection;
  GCancellable* _cancellable;
};

}  // namespace quorvane
