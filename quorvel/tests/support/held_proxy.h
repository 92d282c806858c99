// A loopback TCP relay in front of a local service port that a test can hold: once held, the
// connections it accepts wait unanswered (a service that accepts and never answers) until the
// test releases them to the service or ends them unanswered. It only moves bytes, so a secure
// connection goes through it to the service as it is.
#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace quorvel_test {

class HeldProxy {
 public:
  explicit HeldProxy(int servicePort) : _servicePort(servicePort) {
    _listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address = loopback(0);
    if (_listener < 0 ||
        ::bind(_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(_listener, 16) != 0 || ::pipe2(_wake.data(), O_CLOEXEC) != 0) {
      throw std::runtime_error("the relay could not listen");
    }
    socklen_t length = sizeof address;
    ::getsockname(_listener, reinterpret_cast<sockaddr*>(&address), &length);
    _port = ntohs(address.sin_port);
    _acceptor = std::thread([this] { acceptLoop(); });
  }
  HeldProxy(const HeldProxy&) = delete;
  HeldProxy& operator=(const HeldProxy&) = delete;

  ~HeldProxy() {
    {
      std::lock_guard lock(_mutex);
      _stopping = true;
      for (int fd : _open) ::shutdown(fd, SHUT_RDWR);
    }
    _changed.notify_all();
    const char byte = 0;
    (void)!::write(_wake[1], &byte, 1);
    _acceptor.join();
    for (std::thread& connection : _connections) connection.join();
    ::close(_listener);
    ::close(_wake[0]);
    ::close(_wake[1]);
  }

  int port() const { return _port; }
  // The address of `path` on the service, reached through the relay.
  std::string url(const std::string& path) const {
    return "https://127.0.0.1:" + std::to_string(_port) + path;
  }

  // Connections from now on wait unanswered; those open now are closed, so that a client's next
  // request needs a new one.
  void hold() {
    std::lock_guard lock(_mutex);
    _held = true;
    for (int fd : _open) ::shutdown(fd, SHUT_RDWR);
  }
  // The waiting connections go on to the service, and later ones pass straight through.
  void release() { open(false); }
  // The waiting connections are reset unanswered; later ones pass straight through.
  void fail() { open(true); }
  // How many connections wait now.
  int waiting() {
    std::lock_guard lock(_mutex);
    return _waiting;
  }

 private:
  static sockaddr_in loopback(int port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
  }

  void open(bool failing) {
    {
      std::lock_guard lock(_mutex);
      _held = false;
      _failing = failing;
      ++_verdicts;
    }
    _changed.notify_all();
  }

  void acceptLoop() {
    for (;;) {
      std::array<pollfd, 2> wait{{{_listener, POLLIN, 0}, {_wake[0], POLLIN, 0}}};
      if (::poll(wait.data(), wait.size(), -1) < 0) continue;
      if (wait[1].revents != 0) return;
      const int client = ::accept4(_listener, nullptr, nullptr, SOCK_CLOEXEC);
      if (client < 0) continue;
      std::lock_guard lock(_mutex);
      if (_stopping) {
        ::close(client);
        return;
      }
      _open.insert(client);
      _connections.emplace_back([this, client] { serve(client); });
    }
  }

  void serve(int client) {
    int service = -1;
    {
      std::unique_lock lock(_mutex);
      if (_held) {
        ++_waiting;
        const std::uint64_t seen = _verdicts;
        _changed.wait(lock, [&] { return _stopping || _verdicts != seen; });
        --_waiting;
        if (_stopping || _failing) {
          // Unanswered: the client reads a reset.
          linger abort{1, 0};
          ::setsockopt(client, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
          _open.erase(client);
          ::close(client);
          return;
        }
      }
    }
    service = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address = loopback(_servicePort);
    if (service < 0 ||
        ::connect(service, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
      linger abort{1, 0};
      ::setsockopt(client, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
    } else {
      {
        std::lock_guard lock(_mutex);
        _open.insert(service);
      }
      pump(client, service);
    }
    std::lock_guard lock(_mutex);
    _open.erase(client);
    ::close(client);
    if (service >= 0) {
      _open.erase(service);
      ::close(service);
    }
  }

  // Moves bytes both ways until either side ends.
  static void pump(int client, int service) {
    std::array<char, 16384> buffer{};
    for (;;) {
      std::array<pollfd, 2> ends{{{client, POLLIN, 0}, {service, POLLIN, 0}}};
      if (::poll(ends.data(), ends.size(), -1) < 0) return;
      for (int i = 0; i < 2; ++i) {
        if (ends[i].revents == 0) continue;
        const ssize_t got = ::read(ends[i].fd, buffer.data(), buffer.size());
        if (got <= 0) return;
        const int to = i == 0 ? service : client;
        for (ssize_t sent = 0; sent < got;) {
          // A side that has already gone must end the relay, not the test process (SIGPIPE).
          const ssize_t n =
              ::send(to, buffer.data() + sent, static_cast<size_t>(got - sent), MSG_NOSIGNAL);
          if (n <= 0) return;
          sent += n;
        }
      }
    }
  }

  const int _servicePort;
  int _listener = -1;
  int _port = 0;
  std::array<int, 2> _wake{-1, -1};
  std::thread _acceptor;
  std::mutex _mutex;
  std::condition_variable _changed;
  std::vector<std::thread> _connections;
  std::set<int> _open;
  bool _held = false;
  bool _failing = false;
  bool _stopping = false;
  int _waiting = 0;
  std::uint64_t _verdicts = 0;
};

}  // namespace quorvel_test
