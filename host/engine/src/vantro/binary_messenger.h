#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include <QObject>

namespace quorvane::vantro {

// Reply to one message; std::nullopt when nobody on the other side handles the channel.
using BinaryReply = std::function<void(const std::optional<std::string>& reply)>;
// Handles one incoming message; `reply` may be called later, but at most once counts.
using BinaryMessageHandler =
    std::function<void(const std::string& message, const BinaryReply& reply)>;

// One side of the engine's named message channels. Everything happens on the UI thread: a
// message and its reply are always delivered from the event loop, never inside the call that
// sent them, so handlers may send further messages freely.
class BinaryMessenger {
 public:
  virtual ~BinaryMessenger() = default;
  virtual void send(const std::string& channel, const std::string& message,
                    BinaryReply reply = {}) = 0;
  // An empty handler removes the channel's handler.
  virtual void setMessageHandler(const std::string& channel, BinaryMessageHandler handler) = 0;
};

// The two ends of the channels: the platform end (plugins) and the application end (the
// module). A message sent on one end reaches the handler of the same channel on the other.
// Messages still queued when the router is destroyed are dropped.
class MessageRouter {
 public:
  MessageRouter();
  ~MessageRouter();
  MessageRouter(const MessageRouter&) = delete;
  MessageRouter& operator=(const MessageRouter&) = delete;

  BinaryMessenger& platformEnd();
  BinaryMessenger& appEnd();
  // Removes every handler of both ends and drops queued deliveries.
  void clear();

 private:
  class End;
  void deliver(End& to, const std::string& channel, const std::string& message, BinaryReply reply);

  std::unique_ptr<QObject> _queue;
  std::unique_ptr<End> _platform;
  std::unique_ptr<End> _app;
};

}  // namespace quorvane::vantro
