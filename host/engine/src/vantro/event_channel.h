#pragma once

#include <functional>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "vantro/binary_messenger.h"
#include "vantro/method_channel.h"

namespace quorvane::vantro {

// Sends the events of one stream to the listening side.
class EventSink {
 public:
  EventSink(BinaryMessenger& messenger, std::string channel);
  void success(const nlohmann::json& event);
  void error(const std::string& code, const std::string& message,
             const nlohmann::json& details = nullptr);
  void endOfStream();

 private:
  BinaryMessenger& _messenger;
  std::string _channel;
};

struct StreamHandler {
  // The listener subscribed; events go to `sink` until onCancel.
  std::function<void(const nlohmann::json& arguments, std::shared_ptr<EventSink> sink)> onListen;
  std::function<void(const nlohmann::json& arguments)> onCancel;
};

// A named stream of JSON events. The side that produces events sets a stream handler; the
// side that consumes them listens. Subscribing and cancelling are method calls "listen" and
// "cancel" on the channel; events travel the other way on the same name.
class EventChannel {
 public:
  using EventHandler = std::function<void(const nlohmann::json& event)>;
  using ErrorHandler = std::function<void(const MethodReply& error)>;

  EventChannel(BinaryMessenger& messenger, std::string name);

  // Producing side; an empty handler stops answering subscriptions.
  void setStreamHandler(StreamHandler handler);

  // Consuming side: events reach `onEvent` (errors `onError`) until cancel().
  void listen(const nlohmann::json& arguments, EventHandler onEvent, ErrorHandler onError = {});
  void cancel(const nlohmann::json& arguments = nullptr);

 private:
  BinaryMessenger& _messenger;
  std::string _name;
};

}  // namespace quorvane::vantro
