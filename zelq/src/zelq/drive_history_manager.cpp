/*
 * Each operation turns the optional account into request headers through addAuthToClient and
 * passes them, with its request or record id, to the endpoint client it holds. The two that send a
 * project run the request's isValid first, so a bad project fails before the session is looked at.
 * Nothing is caught here: what the check, the header step or the client throws reaches the caller.
 */
#include "zelq/drive_history_manager.h"

#include <utility>

namespace zelq {

DriveHistoryManager::DriveHistoryManager(const HTTP& http, std::shared_ptr<StringStore> store,
                                         DriveHistoryHttpClient client)
    : Manager(http, std::move(store), "DriveHistoryManager"), _client(std::move(client)) {}

DriveHistoryListResponse DriveHistoryManager::list(const DriveHistoryListRequest& request,
                                                   const Account& account) const {
  return _client.list(request, addAuthToClient(account));
}

DriveHistory DriveHistoryManager::fetchDriveHistory(const std::string& historyId,
                                                    const Account& account) const {
  return _client.getDriveHistoryItem(historyId, addAuthToClient(account));
}

DriveHistoryCreateResponse DriveHistoryManager::saveDriveDesignProject(
    const DriveHistoryCreateRequest& request, const Account& account) const {
  // The returned bool carries nothing: a failed check throws InvalidRequestException, so reaching
  // the next line means the request passed.
  request.isValid();
  return _client.saveDriveDesignProject(request, addAuthToClient(account));
}

DriveHistoryUpdateResponse DriveHistoryManager::updateDriveDesignProject(
    const DriveHistoryUpdateRequest& request, const std::string& historyId,
    const Account& account) const {
  request.isValid();
  return _client.updateDriveDesignProject(request, historyId, addAuthToClient(account));
}

DriveHistoryDeleteResponse DriveHistoryManager::deleteDriveDesignProject(
    const std::string& historyId, const Account& account) const {
  return _client.deleteDesignProject(historyId, addAuthToClient(account));
}

}  // namespace zelq
