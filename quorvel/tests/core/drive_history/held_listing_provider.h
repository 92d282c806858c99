// The real drive-history gateway, but once armed its next listing waits on its worker thread
// until the test releases it: the service not answering, for exactly as long as a test needs.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/drive_history/hold_gate.h"
#include "quorvel/drive_history/providers/drive_history_provider.h"

namespace quorvel_test {

class HeldListingProvider : public quorvel::DriveHistoryProvider {
 public:
  using Listed = std::vector<std::shared_ptr<quorvel::DriveHistoryEntity>>;
  using DriveHistoryProvider::DriveHistoryProvider;

  quorvel::HistoryListing listHistory(std::int64_t since, Session session = std::nullopt) override {
    _gate.pass();
    return DriveHistoryProvider::listHistory(since, std::move(session));
  }

  void arm() { _gate.arm(); }
  bool holding() { return _gate.holding(); }
  // Lets a held listing go on (and disarms one not yet reached).
  void release() { _gate.release(); }

 private:
  HoldGate<> _gate;
};

}  // namespace quorvel_test
