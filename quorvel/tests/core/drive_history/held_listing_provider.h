// The real drive-history gateway, but once armed its next listing waits on its worker thread
// until the test releases it: the service not answering, for exactly as long as a test needs.
#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "quorvel/drive_history/providers/drive_history_provider.h"

namespace quorvel_test {

class HeldListingProvider : public quorvel::DriveHistoryProvider {
 public:
  using Listed = std::vector<std::shared_ptr<quorvel::DriveHistoryEntity>>;
  using DriveHistoryProvider::DriveHistoryProvider;

  quorvel::HistoryListing listHistory(std::int64_t since, Session session = std::nullopt) override {
    {
      std::unique_lock lock(_mutex);
      if (_armed) {
        _armed = false;
        _holding = true;
        _changed.wait(lock, [this] { return _released; });
        _holding = false;
      }
    }
    return DriveHistoryProvider::listHistory(since, std::move(session));
  }

  void arm() {
    std::lock_guard lock(_mutex);
    _armed = true;
    _released = false;
  }
  bool holding() {
    std::lock_guard lock(_mutex);
    return _holding;
  }
  // Lets a held listing go on (and disarms one not yet reached).
  void release() {
    std::lock_guard lock(_mutex);
    _armed = false;
    _released = true;
    _changed.notify_all();
  }

 private:
  std::mutex _mutex;
  std::condition_variable _changed;
  bool _armed = false;
  bool _holding = false;
  bool _released = false;
};

}  // namespace quorvel_test
