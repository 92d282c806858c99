#include "vantro/binary_messenger.h"

#include <utility>

#include <QPointer>

namespace quorvane::vantro {

class MessageRouter::End : public BinaryMessenger {
 public:
  End(MessageRouter& router) : _router(router) {}

  void send(const std::string& channel, const std::string& message, BinaryReply reply) override {
    _router.deliver(*_peer, channel, message, std::move(reply));
  }

  void setMessageHandler(const std::string& channel, BinaryMessageHandler handler) override {
    if (handler) {
      _handlers[channel] = std::make_shared<BinaryMessageHandler>(std::move(handler));
    } else {
      _handlers.erase(channel);
    }
  }

  std::shared_ptr<BinaryMessageHandler> handlerFor(const std::string& channel) const {
    auto found = _handlers.find(channel);
    return found == _handlers.end() ? nullptr : found->second;
  }

  void clear() { _handlers.clear(); }

  End* _peer = nullptr;

 private:
  MessageRouter& _router;
  std::map<std::string, std::shared_ptr<BinaryMessageHandler>> _handlers;
};

MessageRouter::MessageRouter()
    : _queue(std::make_unique<QObject>()),
      _platform(std::make_unique<End>(*this)),
      _app(std::make_unique<End>(*this)) {
  _platform->_peer = _app.get();
  _app->_peer = _platform.get();
}

MessageRouter::~MessageRouter() = default;

BinaryMessenger& MessageRouter::platformEnd() {
  return *_platform;
}

BinaryMessenger& MessageRouter::appEnd() {
  return *_app;
}

void MessageRouter::clear() {
  _platform->clear();
  _app->clear();
  // A fresh queue object drops whatever was posted to the old one.
  _queue = std::make_unique<QObject>();
}

void MessageRouter::deliver(End& to, const std::string& channel, const std::string& message,
                            BinaryReply reply) {
  QObject* queue = _queue.get();
  QMetaObject::invokeMethod(
      queue,
      [this, &to, channel, message, reply = std::move(reply)]() {
        QPointer<QObject> current = _queue.get();
        auto answered = std::make_shared<bool>(false);
        // Replies travel back through the queue as well, and only the first one counts; a
        // reply that comes after the router was cleared has nobody left to reach.
        BinaryReply replier = [current, answered, reply](const std::optional<std::string>& value) {
          if (*answered) return;
          *answered = true;
          if (!reply || !current) return;
          QMetaObject::invokeMethod(
              current, [reply, value]() { reply(value); }, Qt::QueuedConnection);
        };
        auto handler = to.handlerFor(channel);
        if (handler) {
          (*handler)(message, replier);
        } else {
          replier(std::nullopt);
        }
      },
      Qt::QueuedConnection);
}

}  // namespace quorvane::vantro
