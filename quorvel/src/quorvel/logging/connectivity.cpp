#include "quorvel/logging/connectivity.h"

#include <ifaddrs.h>
#include <net/if.h>

namespace quorvel {

InterfaceConnectivity::InterfaceConnectivity(QObject* parent) : QObject(parent) {
  lastOnline_ = isOnline();
  timer_.setInterval(10000);
  QObject::connect(&timer_, &QTimer::timeout, this, [this] {
    const bool online = isOnline();
    if (online == lastOnline_) return;
    lastOnline_ = online;
    for (auto& callback : callbacks_) callback();
  });
  timer_.start();
}

bool InterfaceConnectivity::isOnline() {
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return false;
  bool online = false;
  for (ifaddrs* it = list; it != nullptr && !online; it = it->ifa_next) {
    online = it->ifa_addr != nullptr && (it->ifa_flags & IFF_UP) != 0 &&
             (it->ifa_flags & IFF_RUNNING) != 0 && (it->ifa_flags & IFF_LOOPBACK) == 0;
  }
  freeifaddrs(list);
  return online;
}

void InterfaceConnectivity::onChange(std::function<void()> callback) {
  callbacks_.push_back(std::move(callback));
}

}  // namespace quorvel
