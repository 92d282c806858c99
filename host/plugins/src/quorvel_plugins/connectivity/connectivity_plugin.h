#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "vantro/plugin_registrar.h"

namespace quorvane {

inline constexpr const char* kConnectivityPluginName = "connectivity";
// Method "check": replies with the list of current connection kinds ("ethernet", "wifi",
// "mobile", "vpn", "bluetooth", "other"), or ["none"] without a connection.
inline constexpr const char* kConnectivityChannel = "quorvel/connectivity";
// Event stream: the list of connection kinds each time it changes.
inline constexpr const char* kConnectivityStatusChannel = "quorvel/connectivity_status";

// Where the connection kinds come from. `onChange` is called (on the UI thread) whenever they
// may have changed.
class ConnectivitySource {
 public:
  virtual ~ConnectivitySource() = default;
  virtual std::vector<std::string> connectionKinds() = 0;
  virtual void setChangeHandler(std::function<void()> onChange) = 0;
};

// The plugin object over `source`.
std::unique_ptr<vantro::Plugin> makeConnectivityPlugin(vantro::PluginRegistrar& registrar,
                                                       std::unique_ptr<ConnectivitySource> source);

// Does nothing when the registrar is null; otherwise uses the system's network interfaces.
void registerConnectivityPlugin(vantro::PluginRegistrar* registrar);

}  // namespace quorvane
