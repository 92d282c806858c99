#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QSocketNotifier>

#include "quorvel_plugins/connectivity/connectivity_plugin.h"

namespace quorvane {

// What decides whether an interface carries a connection, and of which kind.
struct NetworkInterface {
  std::string name;
  bool up = false;
  bool running = false;
  bool loopback = false;
  bool wireless = false;
  bool defaultRoute = false;  // an IPv4 or IPv6 default route leaves through it
};

// The connection kinds of the interfaces that are up, running, not loopback and hold a default
// route, each kind once in a fixed order; ["none"] when there is none.
std::vector<std::string> connectionKindsOf(const std::vector<NetworkInterface>& interfaces);

// The system's interfaces, read from the kernel's interface list and routing tables.
std::vector<NetworkInterface> readNetworkInterfaces();

// Connection kinds from the kernel directly, so no network manager is needed; changes are
// reported from the kernel's routing notifications (netlink). Without those, checks still work
// but no change is ever reported.
class InterfaceMonitor : public ConnectivitySource {
 public:
  InterfaceMonitor();
  ~InterfaceMonitor() override;

  std::vector<std::string> connectionKinds() override;
  void setChangeHandler(std::function<void()> onChange) override;

 private:
  void drain();

  int _socket = -1;
  std::unique_ptr<QSocketNotifier> _notifier;
  std::function<void()> _onChange;
};

}  // namespace quorvane
