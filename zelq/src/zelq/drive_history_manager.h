// The drive-history operations: validity check where there is one, the token header, then the
// endpoint. Every call blocks; callers run it off the UI thread.
#pragma once

#include <memory>
#include <string>

#include "zelq/drive_history_http_client.h"
#include "zelq/manager.h"

namespace zelq {

class DriveHistoryManager : public Manager {
 public:
  DriveHistoryManager(const HTTP& http, std::shared_ptr<StringStore> store,
                      DriveHistoryHttpClient client);

  DriveHistoryListResponse list(const DriveHistoryListRequest& request) const;
  DriveHistory fetchDriveHistory(const std::string& historyId) const;
  DriveHistoryCreateResponse saveDriveDesignProject(const DriveHistoryCreateRequest& request) const;
  DriveHistoryUpdateResponse updateDriveDesignProject(const DriveHistoryUpdateRequest& request,
                                                      const std::string& historyId) const;
  DriveHistoryDeleteResponse deleteDriveDesignProject(const std::string& historyId) const;

 private:
  DriveHistoryHttpClient _client;
};

}  // namespace zelq
