#include "quorvel/shared/widgets/engine_channels.h"

#include "vantro/event_channel.h"

#include <utility>

#include "vantro/method_channel.h"

namespace quorvel {

EngineChannels::EngineChannels(quorvane::vantro::BinaryMessenger& messenger)
    : _messenger(messenger) {}

void EngineChannels::invokeMethod(const std::string& channel, const std::string& method,
                                  const nlohmann::json& arguments, ReplyHandler onReply) {
  using quorvane::vantro::MethodReply;
  // A channel object may go away while its calls are in flight.
  quorvane::vantro::MethodChannel(_messenger, channel)
      .invokeMethod(method, arguments, [onReply = std::move(onReply)](const MethodReply& reply) {
        if (!onReply) return;
        ChannelReply converted;
        switch (reply.kind) {
          case MethodReply::Kind::success:
            converted.kind = ChannelReply::Kind::success;
            break;
          case MethodReply::Kind::error:
            converted.kind = ChannelReply::Kind::error;
            break;
          case MethodReply::Kind::notImplemented:
            converted.kind = ChannelReply::Kind::notImplemented;
            break;
        }
        converted.value = reply.value;
        converted.code = reply.code;
        converted.message = reply.message;
        onReply(converted);
      });
}

std::shared_ptr<void> EngineChannels::listenEvents(const std::string& channel,
                                                   EventHandler onEvent) {
  auto stream = std::make_shared<quorvane::vantro::EventChannel>(_messenger, channel);
  stream->listen(nullptr, std::move(onEvent));
  // Dropping the handle cancels the stream.
  return std::shared_ptr<void>(stream.get(), [stream](void*) mutable {
    stream->cancel();
    stream.reset();
  });
}

}  // namespace quorvel
