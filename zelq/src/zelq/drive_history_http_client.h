// The five endpoints of the drive-history service.
#pragma once

#include <string>

#include "zelq/drive_history_models.h"
#include "zelq/http.h"

namespace zelq {

class DriveHistoryHttpClient {
 public:
  DriveHistoryHttpClient(const HTTP& http, std::string baseUrl);

  DriveHistoryListResponse list(const DriveHistoryListRequest& request, const Headers& auth) const;
  // The record as a listing reads each of its records (DriveHistoryListingReader): one that
  // cannot be read comes with `unreadable` set.
  DriveHistory getDriveHistoryItem(const std::string& historyId, const Headers& auth) const;
  DriveHistoryCreateResponse saveDriveDesignProject(const DriveHistoryCreateRequest& request,
                                                    const Headers& auth) const;
  DriveHistoryUpdateResponse updateDriveDesignProject(const DriveHistoryUpdateRequest& request,
                                                      const std::string& historyId,
                                                      const Headers& auth) const;
  DriveHistoryDeleteResponse deleteDesignProject(const std::string& historyId,
                                                 const Headers& auth) const;

  // base URL + "/drive-history" [+ "/" + the id as one encoded path segment]
  std::string url(const std::string* historyId = nullptr) const;

 private:
  const HTTP& _http;
  std::string _baseUrl;
};

}  // namespace zelq
