#include "quorvel/shared/secure_storage/secure_storage_provider.h"

#include <memory>

#include <QMetaObject>
#include <QThread>

namespace quorvel {

namespace {

std::string storageFailureText(const char* operation, const std::string& key,
                               const ChannelReply& reply) {
  std::string text = std::string("Secure store ") + operation;
  if (!key.empty()) text += " of " + key;
  return text + " failed: " + reply.describe();
}

// A read's reply: the text, none when absent, or a failure text when the store failed.
std::variant<std::optional<std::string>, std::string> readValue(const std::string& key,
                                                                const ChannelReply& reply) {
  if (!reply.isSuccess()) return storageFailureText("read", key, reply);
  if (reply.value.is_null()) return std::optional<std::string>();
  if (reply.value.is_string()) return std::optional<std::string>(reply.value.get<std::string>());
  return std::string("Secure store read of " + key + " failed: the reply is not a text");
}

// (Arguments are built outside the coroutines' awaits: GCC 12 cannot brace-initialise there.)
nlohmann::json keyArgument(const std::string& storedKey) {
  nlohmann::json arguments = nlohmann::json::object();
  arguments["key"] = storedKey;
  return arguments;
}

[[noreturn]] void throwFailure(const std::string& text, const ChannelReply& reply) {
  if (reply.code == "closed") throw SecureStoreClosedError(text);
  throw SecureStoreError(text);
}

}  // namespace

SecureStorageProvider::SecureStorageProvider(PlatformChannels& channels)
    : _channels(channels), _blocking(channels.blockingCalls()), _uiThread(channels.thread()) {}

ChannelReply SecureStorageProvider::blockingCall(const std::string& method,
                                                 const nlohmann::json& arguments) {
  if (QThread::currentThread() == _uiThread) {
    throw std::logic_error("blocking secure store call on the UI thread; await the async form");
  }
  return _blocking->call(kSecureStorageChannel, method, arguments);
}

void SecureStorageProvider::add(const std::string& key, const std::string& value) {
  const ChannelReply reply = blockingCall("write", {{"key", storageKey(key)}, {"value", value}});
  if (!reply.isSuccess()) throwFailure(storageFailureText("write", key, reply), reply);
}

std::optional<std::string> SecureStorageProvider::get(const std::string& key) {
  const ChannelReply reply = blockingCall("read", {{"key", storageKey(key)}});
  auto value = readValue(key, reply);
  if (auto* error = std::get_if<std::string>(&value)) throwFailure(*error, reply);
  return std::get<0>(std::move(value));
}

bool SecureStorageProvider::del(const std::string& key) {
  if (!get(key)) return false;
  const ChannelReply reply = blockingCall("delete", {{"key", storageKey(key)}});
  if (!reply.isSuccess()) throwFailure(storageFailureText("delete", key, reply), reply);
  return true;
}

void SecureStorageProvider::deleteAll() {
  const ChannelReply reply = blockingCall("deleteAll", nullptr);
  if (!reply.isSuccess()) throwFailure(storageFailureText("deleteAll", "", reply), reply);
}

// The coroutines copy what they need before their first await and touch no member after it:
// the wrapper may go while a call is in flight, the channels may not.

QCoro::Task<Result<void>> SecureStorageProvider::addAsync(std::string key, std::string value) {
  nlohmann::json arguments = nlohmann::json::object();
  arguments["key"] = storageKey(key);
  arguments["value"] = std::move(value);
  const ChannelReply reply =
      co_await callChannel(_channels, kSecureStorageChannel, "write", arguments);
  if (!reply.isSuccess())
    co_return Failure{FailureKind::storage, storageFailureText("write", key, reply)};
  co_return Result<void>::success();
}

QCoro::Task<Result<std::optional<std::string>>> SecureStorageProvider::getAsync(std::string key) {
  const nlohmann::json arguments = keyArgument(storageKey(key));
  const ChannelReply reply =
      co_await callChannel(_channels, kSecureStorageChannel, "read", arguments);
  auto value = readValue(key, reply);
  if (auto* error = std::get_if<std::string>(&value)) {
    co_return Failure{FailureKind::storage, *error};
  }
  co_return std::get<0>(std::move(value));
}

QCoro::Task<Result<bool>> SecureStorageProvider::delAsync(std::string key) {
  PlatformChannels& channels = _channels;
  const nlohmann::json arguments = keyArgument(storageKey(key));
  const ChannelReply read =
      co_await callChannel(channels, kSecureStorageChannel, "read", arguments);
  auto value = readValue(key, read);
  if (auto* error = std::get_if<std::string>(&value)) {
    co_return Failure{FailureKind::storage, *error};
  }
  if (!std::get<0>(value)) co_return false;
  const ChannelReply reply =
      co_await callChannel(channels, kSecureStorageChannel, "delete", arguments);
  if (!reply.isSuccess()) {
    co_return Failure{FailureKind::storage, storageFailureText("delete", key, reply)};
  }
  co_return true;
}

QCoro::Task<Result<void>> SecureStorageProvider::deleteAllAsync() {
  const nlohmann::json none;
  const ChannelReply reply =
      co_await callChannel(_channels, kSecureStorageChannel, "deleteAll", none);
  if (!reply.isSuccess()) {
    co_return Failure{FailureKind::storage, storageFailureText("deleteAll", "", reply)};
  }
  co_return Result<void>::success();
}

}  // namespace quorvel
