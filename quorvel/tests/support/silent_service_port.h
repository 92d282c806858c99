// A loopback port that takes connections and answers none until released.
#pragma once

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

namespace quorvel_test {

// A loopback port that takes connections and answers none until released: a request to it waits
// in the listening queue, so a synchronisation against it runs until the test lets it fail.
// Closing the socket resets every connection still queued, and the port refuses from then on.
class SilentServicePort {
 public:
  SilentServicePort() {
    _socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (_socket < 0 || ::bind(_socket, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
        ::listen(_socket, 16) != 0 ||
        ::getsockname(_socket, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
      ADD_FAILURE() << "no loopback port to listen on";
      return;
    }
    _port = ntohs(address.sin_port);
  }
  ~SilentServicePort() { release(); }
  SilentServicePort(const SilentServicePort&) = delete;
  SilentServicePort& operator=(const SilentServicePort&) = delete;

  std::string url() const { return "https://127.0.0.1:" + std::to_string(_port); }
  void release() {
    if (_socket >= 0) ::close(_socket);
    _socket = -1;
  }

 private:
  int _socket = -1;
  int _port = 9;
};

}  // namespace quorvel_test
