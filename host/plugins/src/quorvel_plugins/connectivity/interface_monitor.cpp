#include "quorvel_plugins/connectivity/interface_monitor.h"

#include <ifaddrs.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <net/if.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>

namespace quorvane {

namespace {

const std::array<const char*, 6> kKindOrder = {"ethernet", "wifi",      "mobile",
                                               "vpn",      "bluetooth", "other"};

bool startsWithAny(const std::string& name, std::initializer_list<const char*> prefixes) {
  return std::any_of(prefixes.begin(), prefixes.end(),
                     [&](const char* prefix) { return name.rfind(prefix, 0) == 0; });
}

std::string kindOf(const NetworkInterface& interface) {
  const std::string& name = interface.name;
  if (interface.wireless || startsWithAny(name, {"wl"})) return "wifi";
  if (startsWithAny(name, {"tun", "tap", "wg", "ppp", "vpn", "ipsec"})) return "vpn";
  if (startsWithAny(name, {"bnep"})) return "bluetooth";
  if (startsWithAny(name, {"wwan", "rmnet", "ccmni"})) return "mobile";
  if (startsWithAny(name, {"eth", "en", "em"})) return "ethernet";
  return "other";
}

// Interfaces through which a default route leaves, from the kernel's route tables.
std::set<std::string> defaultRouteInterfaces() {
  std::set<std::string> names;
  std::ifstream ipv4("/proc/net/route");
  std::string line;
  std::getline(ipv4, line);  // column titles
  while (std::getline(ipv4, line)) {
    std::istringstream fields(line);
    std::string name, destination, gateway, flags, refCount, use, metric, mask;
    if (!(fields >> name >> destination >> gateway >> flags >> refCount >> use >> metric >> mask)) {
      continue;
    }
    const bool up = (std::strtoul(flags.c_str(), nullptr, 16) & 0x1) != 0;
    if (up && destination == "00000000" && mask == "00000000") names.insert(name);
  }
  std::ifstream ipv6("/proc/net/ipv6_route");
  while (std::getline(ipv6, line)) {
    std::istringstream fields(line);
    std::string destination, prefix, source, sourcePrefix, nextHop, metric, refCount, use, flags,
        name;
    if (!(fields >> destination >> prefix >> source >> sourcePrefix >> nextHop >> metric >>
          refCount >> use >> flags >> name)) {
      continue;
    }
    const bool up = (std::strtoul(flags.c_str(), nullptr, 16) & 0x1) != 0;
    if (up && prefix == "00" && destination == std::string(32, '0')) names.insert(name);
  }
  return names;
}

}  // namespace

std::vector<std::string> connectionKindsOf(const std::vector<NetworkInterface>& interfaces) {
  std::set<std::string> found;
  for (const NetworkInterface& interface : interfaces) {
    if (interface.loopback || !interface.up || !interface.running || !interface.defaultRoute) {
      continue;
    }
    found.insert(kindOf(interface));
  }
  std::vector<std::string> kinds;
  for (const char* kind : kKindOrder) {
    if (found.count(kind) != 0) kinds.emplace_back(kind);
  }
  if (kinds.empty()) kinds.emplace_back("none");
  return kinds;
}

std::vector<NetworkInterface> readNetworkInterfaces() {
  std::vector<NetworkInterface> interfaces;
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return interfaces;
  const std::set<std::string> routed = defaultRouteInterfaces();
  for (ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next) {
    if (entry->ifa_name == nullptr) continue;
    const std::string name = entry->ifa_name;
    // getifaddrs lists an interface once per address family.
    if (std::any_of(interfaces.begin(), interfaces.end(),
                    [&](const NetworkInterface& known) { return known.name == name; })) {
      continue;
    }
    NetworkInterface interface;
    interface.name = name;
    interface.up = (entry->ifa_flags & IFF_UP) != 0;
    interface.running = (entry->ifa_flags & IFF_RUNNING) != 0;
    interface.loopback = (entry->ifa_flags & IFF_LOOPBACK) != 0;
    std::error_code error;
    interface.wireless = std::filesystem::exists("/sys/class/net/" + name + "/wireless", error);
    interface.defaultRoute = routed.count(name) != 0;
    interfaces.push_back(interface);
  }
  freeifaddrs(list);
  return interfaces;
}

InterfaceMonitor::InterfaceMonitor() {
  _socket = socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC | SOCK_NONBLOCK, NETLINK_ROUTE);
  if (_socket < 0) {
    std::cerr << "connectivity: no change reports: " << std::strerror(errno) << std::endl;
    return;
  }
  sockaddr_nl address{};
  address.nl_family = AF_NETLINK;
  address.nl_groups =
      RTMGRP_LINK | RTMGRP_IPV4_IFADDR | RTMGRP_IPV6_IFADDR | RTMGRP_IPV4_ROUTE | RTMGRP_IPV6_ROUTE;
  if (bind(_socket, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
    std::cerr << "connectivity: no change reports: " << std::strerror(errno) << std::endl;
    close(_socket);
    _socket = -1;
    return;
  }
  _notifier = std::make_unique<QSocketNotifier>(_socket, QSocketNotifier::Read);
  QObject::connect(_notifier.get(), &QSocketNotifier::activated, _notifier.get(),
                   [this]() { drain(); });
}

InterfaceMonitor::~InterfaceMonitor() {
  _notifier.reset();
  if (_socket >= 0) close(_socket);
}

std::vector<std::string> InterfaceMonitor::connectionKinds() {
  return connectionKindsOf(readNetworkInterfaces());
}

void InterfaceMonitor::setChangeHandler(std::function<void()> onChange) {
  _onChange = std::move(onChange);
}

void InterfaceMonitor::drain() {
  // The content does not matter: any notification means the kinds are read again. The loop
  // ends when the socket is empty (or fails), both of which the kernel reaches quickly.
  std::array<char, 8192> buffer{};
  for (int reads = 0; reads < 1024; ++reads) {
    const ssize_t received = recv(_socket, buffer.data(), buffer.size(), MSG_DONTWAIT);
    if (received < 0 && errno == EINTR) continue;
    if (received <= 0) break;
  }
  if (_onChange) _onChange();
}

}  // namespace quorvane
