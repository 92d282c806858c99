// The shell's online test over the host's connectivity channel: online unless the current list
// of connection kinds holds "none"; any error counts as offline.
#pragma once

#include <QObject>
#include <functional>
#include <nlohmann/json.hpp>

#include "quorvel/shared/platform/platform_channels.h"

namespace quorvel {

inline constexpr const char* kConnectivityChannel = "quorvel/connectivity";

// The verdict on one reported list of connection kinds.
bool isOnlineKinds(const nlohmann::json& kinds);

// Asks the channel; `done` runs on the UI thread unless `context` died first.
void isOnline(PlatformChannels& channels, QObject* context, std::function<void(bool)> done);

}  // namespace quorvel
