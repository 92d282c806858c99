#include "zelq/zelq.h"

#include <utility>

namespace zelq {

ZELQ::ZELQ(std::shared_ptr<StringStore> store, Configuration configuration,
           vyrd::HttpTimeouts timeouts)
    : _store(std::move(store)),
      _configuration(std::move(configuration)),
      _http(_configuration.appClientId, _configuration.corporateRootPem, timeouts) {}

DriveHistoryManager& ZELQ::driveHistoryManager() {
  std::call_once(_once, [this] {
    DriveHistoryHttpClient client(_http, _configuration.applicationManagementServiceUrl);
    _driveHistoryManager = std::make_unique<DriveHistoryManager>(_http, _store, std::move(client));
  });
  return *_driveHistoryManager;
}

}  // namespace zelq
