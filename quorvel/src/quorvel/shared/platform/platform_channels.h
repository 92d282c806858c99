// The application's end of the host's named method channels, as the core code sees it: JSON
// method calls whose replies arrive later, on the UI thread. The engine's messenger is plugged
// in behind this interface by the widget library; unit tests plug in a fake.
#pragma once

#include <coroutine>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <QObject>
#include <nlohmann/json.hpp>

#include "quorvel/shared/async/off_thread.h"

namespace quorvel {

struct ChannelReply {
  enum class Kind { success, error, notImplemented };
  Kind kind = Kind::notImplemented;
  nlohmann::json value;  // the result of a success
  std::string code;      // the rest describe an error
  std::string message;

  bool isSuccess() const { return kind == Kind::success; }
  // "code: message" of an error, "not implemented" otherwise; for logs.
  std::string describe() const;
};

class PlatformChannels;

// Worker threads' door to the channels: a call hands itself to the UI thread and waits for the
// reply. Once closed (the application is closing, or the channels are gone) every waiting call
// and every later one ends at once with an error reply, so nothing on the pool waits for a UI
// thread that no longer serves it. Thread-safe; outlives the channels.
class BlockingChannelCalls {
 public:
  explicit BlockingChannelCalls(PlatformChannels* channels) : _channels(channels) {}

  // Worker threads only. An error reply when closed, or when the call was dropped unanswered.
  ChannelReply call(const std::string& channel, const std::string& method,
                    const nlohmann::json& arguments);
  // Any thread.
  void close();

 private:
  std::mutex _mutex;
  PlatformChannels* _channels;  // null once closed
  std::vector<std::weak_ptr<std::promise<ChannelReply>>> _waiting;
};

// Lives on the UI thread and must outlive every object that calls it.
class PlatformChannels : public QObject {
 public:
  using ReplyHandler = std::function<void(const ChannelReply& reply)>;

  PlatformChannels() = default;
  ~PlatformChannels() override { _blocking->close(); }
  PlatformChannels(const PlatformChannels&) = delete;
  PlatformChannels& operator=(const PlatformChannels&) = delete;

  // The worker threads' door; it stays valid after the channels have gone.
  std::shared_ptr<BlockingChannelCalls> blockingCalls() const { return _blocking; }

  // Calls `method` on `channel`; `onReply` runs later, on the UI thread. UI thread only.
  virtual void invokeMethod(const std::string& channel, const std::string& method,
                            const nlohmann::json& arguments, ReplyHandler onReply) = 0;

  // Listens to an event stream channel; events arrive on the UI thread until the returned
  // handle is dropped. Channels without streams (and fakes that do not override this) give
  // a handle that never delivers.
  using EventHandler = std::function<void(const nlohmann::json& event)>;
  virtual std::shared_ptr<void> listenEvents(const std::string& channel, EventHandler onEvent) {
    (void)channel;
    (void)onEvent;
    return std::make_shared<int>(0);
  }

 private:
  std::shared_ptr<BlockingChannelCalls> _blocking = std::make_shared<BlockingChannelCalls>(this);
};

// One method call to await: `co_await callChannel(channels, "quorvel/x", "m", args)` gives
// the ChannelReply. UI thread only.
class ChannelCall {
 public:
  ChannelCall(PlatformChannels& channels, std::string channel, std::string method,
              nlohmann::json arguments = nullptr)
      : _channels(channels),
        _channel(std::move(channel)),
        _method(std::move(method)),
        _arguments(std::move(arguments)) {}

  bool await_ready() const noexcept { return false; }
  bool await_suspend(std::coroutine_handle<> waiter) {
    auto slot = _slot;
    // Counted while the reply may still resume the waiter: until it came, or until the channel
    // dropped the handler unanswered.
    auto pending = std::make_shared<detail::PendingResumption>();
    _channels.invokeMethod(_channel, _method, _arguments,
                           [slot, pending](const ChannelReply& reply) mutable {
                             const auto counted = std::move(pending);
                             slot->reply = reply;
                             if (slot->waiter) std::exchange(slot->waiter, nullptr).resume();
                           });
    if (_slot->reply) return false;  // answered at once: do not suspend
    _slot->waiter = waiter;
    return true;
  }
  ChannelReply await_resume() { return std::move(*_slot->reply); }

 private:
  struct Slot {
    std::optional<ChannelReply> reply;
    std::coroutine_handle<> waiter;
  };

  PlatformChannels& _channels;
  std::string _channel;
  std::string _method;
  nlohmann::json _arguments;
  std::shared_ptr<Slot> _slot = std::make_shared<Slot>();
};

inline ChannelCall callChannel(PlatformChannels& channels, std::string channel, std::string method,
                               nlohmann::json arguments = nullptr) {
  return ChannelCall(channels, std::move(channel), std::move(method), std::move(arguments));
}

}  // namespace quorvel
