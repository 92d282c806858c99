#include "quorvel/shell/state/connectivity.h"

#include <QPointer>

namespace quorvel {

bool isOnlineKinds(const nlohmann::json& kinds) {
  if (!kinds.is_array()) return false;
  for (const auto& kind : kinds) {
    if (kind == "none") return false;
  }
  return true;
}

void isOnline(PlatformChannels& channels, QObject* context, std::function<void(bool)> done) {
  QPointer<QObject> guard(context);
  channels.invokeMethod(kConnectivityChannel, "check", nullptr,
                        [guard, done = std::move(done)](const ChannelReply& reply) {
                          if (!guard) return;
                          done(reply.isSuccess() && isOnlineKinds(reply.value));
                        });
}

}  // namespace quorvel
