// The drive-history operations: validity check where there is one, the token header, then the
// endpoint. Every call blocks; callers run it off the UI thread. A call given an account goes out
// only under that account's session (Manager::addAuthToClient).
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "zelq/drive_history_http_client.h"
#include "zelq/manager.h"

namespace zelq {

class DriveHistoryManager : public Manager {
 public:
  DriveHistoryManager(const HTTP& http, std::shared_ptr<StringStore> store,
                      DriveHistoryHttpClient client);

  using Account = std::optional<std::string>;

  DriveHistoryListResponse list(const DriveHistoryListRequest& request,
                                const Account& account = std::nullopt) const;
  // The record under that id, read as a listed record is: `unreadable` set when it cannot be read
  // (its size, depth, encoding or kinds), whatever else the answer holds.
  DriveHistory fetchDriveHistory(const std::string& historyId,
                                 const Account& account = std::nullopt) const;
  DriveHistoryCreateResponse saveDriveDesignProject(const DriveHistoryCreateRequest& request,
                                                    const Account& account = std::nullopt) const;
  DriveHistoryUpdateResponse updateDriveDesignProject(const DriveHistoryUpdateRequest& request,
                                                      const std::string& historyId,
                                                      const Account& account = std::nullopt) const;
  DriveHistoryDeleteResponse deleteDriveDesignProject(const std::string& historyId,
                                                      const Account& account = std::nullopt) const;

 private:
  DriveHistoryHttpClient _client;
};

}  // namespace zelq
