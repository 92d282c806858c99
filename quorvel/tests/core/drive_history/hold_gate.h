// Where a fake gateway's request waits on its worker thread while a test acts: armed for a kind
// of request, the next request of that kind waits until the test releases it.
#pragma once

#include <condition_variable>
#include <mutex>
#include <optional>

namespace quorvel_test {

enum class AnyRequest { request };

template <typename Kind = AnyRequest>
class HoldGate {
 public:
  // The next request of `kind` waits.
  void arm(Kind kind = Kind::request) {
    std::lock_guard lock(_mutex);
    _armed = kind;
    _released = false;
  }
  // Whether a request waits now.
  bool holding() {
    std::lock_guard lock(_mutex);
    return _holding;
  }
  // Lets the waiting request go on; one armed for but not yet reached does not wait.
  void release() {
    std::lock_guard lock(_mutex);
    _armed.reset();
    _released = true;
    _changed.notify_all();
  }
  // Called by a request of `kind` on its worker thread: waits there while the gate is armed
  // for it.
  void pass(Kind kind = Kind::request) {
    std::unique_lock lock(_mutex);
    if (_armed != kind) return;
    _armed.reset();
    _holding = true;
    _changed.wait(lock, [this] { return _released; });
    _holding = false;
    _released = false;
  }

 private:
  std::mutex _mutex;
  std::condition_variable _changed;
  std::optional<Kind> _armed;
  bool _holding = false;
  bool _released = false;
};

}  // namespace quorvel_test
