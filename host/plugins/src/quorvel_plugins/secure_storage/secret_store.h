#pragma once

#include <atomic>
#include <optional>
#include <stdexcept>
#include <string>

// libsecret's service, without its headers here.
typedef struct _SecretService SecretService;

namespace quorvane {

// A failure of the desktop's secret service; the message never contains a stored value.
class SecretStoreError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// What the secure-storage plugin needs of a secret store: blocking calls on its worker thread,
// and a close that any thread may call.
class SecretBackend {
 public:
  virtual ~SecretBackend() = default;
  // Nothing only when no entry can be there: the keyring that would hold it was searched
  // unlocked. An entry the keyring keeps locked, or a keyring left locked (its unlock prompt
  // refused), is a failure: a caller that took it for "absent" would write a new value over the
  // stored one once the keyring is unlocked.
  virtual std::optional<std::string> read(const std::string& key) const = 0;
  virtual void write(const std::string& key, const std::string& value) const = 0;
  // True when there was an entry to delete.
  virtual bool remove(const std::string& key) const = 0;
  virtual void removeAll() const = 0;
  // The application closes: every later call fails at once. The call in progress is left to end
  // on its own, never cancelled: cancelling one that waits on the keyring's unlock prompt
  // dismisses that prompt, which makes the keyring daemon abort.
  virtual void close() = 0;
};

// Text values by key in the desktop's secret service (the per-user keyring), kept in the
// default keyring. Every item is tagged with the store's collection, so removeAll clears that
// collection only and other applications' secrets stay. Calls block until the service answered
// (a locked keyring asks the user to unlock it first); they may run on any thread. A keyring
// daemon that was restarted since the last call is reached anew.
class SecretStore : public SecretBackend {
 public:
  explicit SecretStore(std::string collection);
  SecretStore(const SecretStore&) = delete;
  SecretStore& operator=(const SecretStore&) = delete;

  const std::string& collection() const { return _collection; }
  std::optional<std::string> read(const std::string& key) const override;
  void write(const std::string& key, const std::string& value) const override;
  bool remove(const std::string& key) const override;
  void removeAll() const override;
  // Any thread.
  void close() override;

 private:
  void checkOpen() const;
  // Whether an entry of `key` lies in a locked keyring (found without asking to unlock).
  bool hasLockedItem(SecretService* service, const std::string& key) const;

  std::string _collection;
  std::atomic<bool> _closed{false};
};

}  // namespace quorvane
