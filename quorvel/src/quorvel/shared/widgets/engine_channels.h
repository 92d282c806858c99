// The engine's message channels behind the core's PlatformChannels interface.
#pragma once

#include "quorvel/shared/platform/platform_channels.h"
#include "vantro/binary_messenger.h"

namespace quorvel {

class EngineChannels : public PlatformChannels {
 public:
  // `messenger` is the application end handed to the module's entry; it outlives this object.
  explicit EngineChannels(quorvane::vantro::BinaryMessenger& messenger);

  void invokeMethod(const std::string& channel, const std::string& method,
                    const nlohmann::json& arguments, ReplyHandler onReply) override;
  std::shared_ptr<void> listenEvents(const std::string& channel, EventHandler onEvent) override;

 private:
  quorvane::vantro::BinaryMessenger& _messenger;
};

}  // namespace quorvel
