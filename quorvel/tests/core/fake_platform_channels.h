// A fake application end of the host's channels for unit tests: per channel a handler that
// answers method calls, replies delivered later from the event loop (as the engine does), and
// a record of every call.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <QMetaObject>

#include "quorvel/shared/platform/platform_channels.h"

namespace quorvel::testing {

class FakePlatformChannels : public PlatformChannels {
 public:
  struct Call {
    std::string channel;
    std::string method;
    nlohmann::json arguments;
  };
  using Handler = std::function<ChannelReply(const std::string& method, const nlohmann::json&)>;

  void setHandler(const std::string& channel, Handler handler) {
    _handlers[channel] = std::move(handler);
  }

  void invokeMethod(const std::string& channel, const std::string& method,
                    const nlohmann::json& arguments, ReplyHandler onReply) override {
    calls.push_back(Call{channel, method, arguments});
    ChannelReply reply;  // not implemented unless a handler answers
    if (auto found = _handlers.find(channel); found != _handlers.end()) {
      reply = found->second(method, arguments);
    }
    QMetaObject::invokeMethod(
        this, [reply, onReply = std::move(onReply)]() { onReply(reply); }, Qt::QueuedConnection);
  }

  std::vector<Call> calls;

 private:
  std::map<std::string, Handler> _handlers;
};

inline ChannelReply success(nlohmann::json value = nullptr) {
  ChannelReply reply;
  reply.kind = ChannelReply::Kind::success;
  reply.value = std::move(value);
  return reply;
}

inline ChannelReply error(std::string code, std::string message) {
  ChannelReply reply;
  reply.kind = ChannelReply::Kind::error;
  reply.code = std::move(code);
  reply.message = std::move(message);
  return reply;
}

// The host's secure-storage plugin over an in-memory map.
class FakeSecureStorage {
 public:
  explicit FakeSecureStorage(FakePlatformChannels& channels) {
    channels.setHandler("quorvel/secure_storage",
                        [this](const std::string& method, const nlohmann::json& arguments) {
                          return handle(method, arguments);
                        });
  }

  std::map<std::string, std::string> entries;
  // When set, every call answers this error.
  std::optional<ChannelReply> failure;

 private:
  ChannelReply handle(const std::string& method, const nlohmann::json& arguments) {
    if (failure) return *failure;
    if (method == "deleteAll") {
      entries.clear();
      return success();
    }
    const std::string key = arguments.at("key").get<std::string>();
    if (method == "write") {
      entries[key] = arguments.at("value").get<std::string>();
      return success();
    }
    if (method == "read") {
      auto found = entries.find(key);
      return found == entries.end() ? success() : success(found->second);
    }
    if (method == "delete") {
      entries.erase(key);
      return success();
    }
    return ChannelReply{};
  }
};

}  // namespace quorvel::testing
