#include "quorvel/shared/platform/platform_channels.h"

#include <algorithm>

#include "quorvel/shared/async/off_thread.h"

namespace quorvel {

namespace {

ChannelReply errorReply(const char* code, const char* message) {
  ChannelReply reply;
  reply.kind = ChannelReply::Kind::error;
  reply.code = code;
  reply.message = message;
  return reply;
}

ChannelReply closedReply() {
  return errorReply("closed", "the application is closing");
}

}  // namespace

ChannelReply BlockingChannelCalls::call(const std::string& channel, const std::string& method,
                                        const nlohmann::json& arguments) {
  // The reply handler holds the promise: whoever drops the call unanswered (the channels gone,
  // a reply never sent) ends the wait with it.
  auto promise = std::make_shared<std::promise<ChannelReply>>();
  std::future<ChannelReply> reply = promise->get_future();
  {
    std::lock_guard lock(_mutex);
    if (_channels == nullptr) return closedReply();
    std::erase_if(_waiting, [](const auto& waiting) { return waiting.expired(); });
    _waiting.push_back(promise);
    PlatformChannels* channels = _channels;
    postTo(channels, [channels, channel, method, arguments, promise = std::move(promise)]() {
      channels->invokeMethod(channel, method, arguments, [promise](const ChannelReply& answer) {
        try {
          promise->set_value(answer);
        } catch (const std::future_error&) {
          // already answered (or closed): the first counts
        }
      });
    });
  }
  try {
    return reply.get();
  } catch (const std::future_error&) {
    return errorReply("no_answer", "no answer from the host");
  }
}

void BlockingChannelCalls::close() {
  std::vector<std::weak_ptr<std::promise<ChannelReply>>> waiting;
  {
    std::lock_guard lock(_mutex);
    _channels = nullptr;
    waiting.swap(_waiting);
  }
  for (const auto& weak : waiting) {
    if (auto promise = weak.lock()) {
      try {
        promise->set_value(closedReply());
      } catch (const std::future_error&) {
        // answered meanwhile
      }
    }
  }
}

std::string ChannelReply::describe() const {
  switch (kind) {
    case Kind::success:
      return "success";
    case Kind::error:
      return code + ": " + message;
    case Kind::notImplemented:
      break;
  }
  return "not implemented";
}

}  // namespace quorvel
