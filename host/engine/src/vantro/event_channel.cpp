#include "vantro/event_channel.h"

#include <utility>

namespace quorvane::vantro {

EventSink::EventSink(BinaryMessenger& messenger, std::string channel)
    : _messenger(messenger), _channel(std::move(channel)) {}

void EventSink::success(const nlohmann::json& event) {
  _messenger.send(_channel, nlohmann::json{{"event", event}}.dump());
}

void EventSink::error(const std::string& code, const std::string& message,
                      const nlohmann::json& details) {
  nlohmann::json error{{"code", code}, {"message", message}, {"details", details}};
  _messenger.send(_channel, nlohmann::json{{"error", error}}.dump());
}

void EventSink::endOfStream() {
  _messenger.send(_channel, nlohmann::json{{"end", true}}.dump());
}

EventChannel::EventChannel(BinaryMessenger& messenger, std::string name)
    : _messenger(messenger), _name(std::move(name)) {}

void EventChannel::setStreamHandler(StreamHandler handler) {
  MethodChannel channel(_messenger, _name);
  if (!handler.onListen && !handler.onCancel) {
    channel.setMethodCallHandler({});
    return;
  }
  BinaryMessenger* messenger = &_messenger;
  std::string name = _name;
  channel.setMethodCallHandler([messenger, name, handler = std::move(handler)](
                                   const MethodCall& call, std::shared_ptr<MethodResult> result) {
    if (call.method == "listen") {
      if (handler.onListen)
        handler.onListen(call.arguments, std::make_shared<EventSink>(*messenger, name));
      result->success();
    } else if (call.method == "cancel") {
      if (handler.onCancel) handler.onCancel(call.arguments);
      result->success();
    } else {
      result->notImplemented();
    }
  });
}

void EventChannel::listen(const nlohmann::json& arguments, EventHandler onEvent,
                          ErrorHandler onError) {
  _messenger.setMessageHandler(_name, [onEvent = std::move(onEvent), onError](
                                          const std::string& message, const BinaryReply& reply) {
    reply(std::nullopt);
    if (nestedDeeperThan(message, kMaxMessageNesting)) return;
    nlohmann::json decoded = nlohmann::json::parse(message, nullptr, false);
    if (!decoded.is_object()) return;
    if (auto event = decoded.find("event"); event != decoded.end()) {
      if (onEvent) onEvent(*event);
    } else if (decoded.contains("error") && onError) {
      onError(decodeMethodReply(message));
    }
  });
  MethodChannel(_messenger, _name)
      .invokeMethod("listen", arguments, [onError](const MethodReply& reply) {
        if (!reply.isSuccess() && onError) onError(reply);
      });
}

void EventChannel::cancel(const nlohmann::json& arguments) {
  _messenger.setMessageHandler(_name, {});
  MethodChannel(_messenger, _name).invokeMethod("cancel", arguments);
}

}  // namespace quorvane::vantro
