// The application's secure key-value store: the desktop's per-user secret store, reached
// through the host's secure-storage channel. Every key is kept as "qvel_collection:<key>".
// The wrapper holds no state of its own, so any number of them see the same entries.
//
// The Store interface of the SDKs is synchronous while channel replies arrive later on the UI
// thread, so there are two doors: the blocking Store methods, for worker threads (they hand the
// call to the UI thread and wait for its reply), and awaitable forms for the UI thread.
#pragma once

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include <qcoro/qcorotask.h>
#include <QThread>

#include "quorvel/shared/models/result.h"
#include "quorvel/shared/platform/platform_channels.h"
#include "vyrd_store/store/store.h"

namespace quorvel {

inline constexpr const char* kSecureStorageChannel = "quorvel/secure_storage";

// The platform store failed or could not be reached. The message names the operation and the
// key, never a value.
class SecureStoreError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The store's channel was closed because the application is closing.
class SecureStoreClosedError : public SecureStoreError, public vyrd_store::EndedByClosing {
 public:
  using SecureStoreError::SecureStoreError;
};

class SecureStorageProvider : public vyrd_store::Store<std::string> {
 public:
  // `channels` must outlive the wrapper and every call in flight.
  explicit SecureStorageProvider(PlatformChannels& channels);

  // The key prefix, always "qvel_collection".
  const std::string collection = "qvel_collection";

  // Blocking Store methods: worker threads only. On the UI thread they throw std::logic_error
  // (waiting there would stop the replies); a failing platform store, and a call while the
  // application closes, throws SecureStoreError.
  void add(const std::string& key, const std::string& value) override;
  std::optional<std::string> get(const std::string& key) override;
  // Reads first: false, and nothing deleted, when the key is absent.
  bool del(const std::string& key) override;
  // Deletes every entry of the application's platform store, not only this collection's.
  void deleteAll();

  // Awaitable forms, UI thread only; a failing platform store gives a storage failure.
  QCoro::Task<Result<void>> addAsync(std::string key, std::string value);
  QCoro::Task<Result<std::optional<std::string>>> getAsync(std::string key);
  QCoro::Task<Result<bool>> delAsync(std::string key);
  QCoro::Task<Result<void>> deleteAllAsync();

  // The platform store's key of `key`.
  std::string storageKey(const std::string& key) const { return collection + ":" + key; }

 private:
  ChannelReply blockingCall(const std::string& method, const nlohmann::json& arguments);

  PlatformChannels& _channels;
  // The blocking door stays valid when the channels have gone (a call then fails at once).
  std::shared_ptr<BlockingChannelCalls> _blocking;
  QThread* _uiThread;
};

}  // namespace quorvel
