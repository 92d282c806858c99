#include "support/test_support.h"

#include <memory>
#include <optional>

#include <QCoreApplication>
#include <QDeadlineTimer>

namespace quorvane::testing {

bool waitUntil(const std::function<bool()>& done, int boundMs) {
  QDeadlineTimer deadline(boundMs);
  while (!done()) {
    if (deadline.hasExpired()) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  }
  return true;
}

vantro::MethodReply callMethod(vantro::BinaryMessenger& appEnd, const std::string& channel,
                               const std::string& method, const nlohmann::json& arguments) {
  auto reply = std::make_shared<std::optional<vantro::MethodReply>>();
  vantro::MethodChannel(appEnd, channel)
      .invokeMethod(method, arguments,
                    [reply](const vantro::MethodReply& answer) { *reply = answer; });
  if (!waitUntil([&] { return reply->has_value(); })) {
    vantro::MethodReply timeout;
    timeout.kind = vantro::MethodReply::Kind::error;
    timeout.code = "test_timeout";
    timeout.message = "no reply to " + method + " on " + channel;
    return timeout;
  }
  return **reply;
}

}  // namespace quorvane::testing
