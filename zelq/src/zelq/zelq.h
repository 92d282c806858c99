// The drive-history SDK's facade: one HTTP client over the pinned roots, the configuration, the
// secure store holding the access token, and the manager made on first use.
#pragma once

#include <memory>
#include <mutex>

#include "zelq/configuration.h"
#include "zelq/drive_history_manager.h"
#include "zelq/http.h"

namespace zelq {

class ZELQ {
 public:
  ZELQ(std::shared_ptr<StringStore> store, Configuration configuration,
       vyrd::HttpTimeouts timeouts = {});

  const Configuration& configuration() const { return _configuration; }
  const HTTP& http() const { return _http; }
  // Built on the first call; every later call gives the same manager.
  DriveHistoryManager& driveHistoryManager();

 private:
  std::shared_ptr<StringStore> _store;
  Configuration _configuration;
  HTTP _http;
  std::once_flag _once;
  std::unique_ptr<DriveHistoryManager> _driveHistoryManager;
};

}  // namespace zelq
