#include "quorvel/drive_history/providers/drive_history_provider.h"

#include <set>

#include "zelq/errors.h"

namespace quorvel {

DriveHistoryProvider::DriveHistoryProvider(zelq::ZELQ& zelq, vyrd::VYRD& vyrd)
    : zelq_(zelq), vyrdSdkProvider_(vyrd) {}

SessionAccount DriveHistoryProvider::signedInSession() const {
  return SessionAccount{zelq_.driveHistoryManager().sessionAccount()};
}

template <typename Call>
auto DriveHistoryProvider::guarded(const Session& session, Call call) {
  const zelq::DriveHistoryManager::Account account =
      session ? std::optional<std::string>(session->account) : std::nullopt;
  // Checked before the guard too: another account's session is neither refreshed nor ended by
  // a request it did not make.
  if (account && zelq_.driveHistoryManager().sessionAccount() != *account) {
    throw SessionChangedError("DriveHistoryProvider",
                              "The account signed in is not the one this request was made for; it "
                              "was not sent.");
  }
  return vyrdSdkProvider_.handleApiCallBack(
      [&] { return call(zelq_.driveHistoryManager(), account); });
}

zelq::DriveHistoryCreateResponse DriveHistoryProvider::saveDriveDesignRecord(
    const DriveHistoryEntity& record, std::optional<std::string> clientRecordId, Session session) {
  zelq::DriveHistoryCreateRequest request = copyRequestOf(record, record.name, record.description);
  if (clientRecordId && !clientRecordId->empty()) request.clientRecordId = clientRecordId;
  return createDriveDesignRecord(request, std::move(session));
}

zelq::DriveHistoryCreateResponse DriveHistoryProvider::createDriveDesignRecord(
    const zelq::DriveHistoryCreateRequest& request, Session session) {
  return guarded(session, [&](zelq::DriveHistoryManager& manager, const auto& account) {
    return manager.saveDriveDesignProject(request, account);
  });
}

zelq::DriveHistoryUpdateResponse DriveHistoryProvider::updateDriveDesignRecord(
    const DriveHistoryEntity& record, Session session) {
  const zelq::DriveHistoryUpdateRequest request = updateRequestOf(record);
  return guarded(session, [&](zelq::DriveHistoryManager& manager, const auto& account) {
    return manager.updateDriveDesignProject(request, record.historyId, account);
  });
}

zelq::DriveHistoryDeleteResponse DriveHistoryProvider::deleteDriveDesignRecord(
    const std::string& historyId, Session session) {
  return guarded(session, [&](zelq::DriveHistoryManager& manager, const auto& account) {
    return manager.deleteDriveDesignProject(historyId, account);
  });
}

HistoryListing DriveHistoryProvider::listHistory(std::int64_t updatedSince, Session session) {
  HistoryListing listing;
  std::set<std::string> cursors;
  std::optional<std::string> offset;
  for (int page = 0;; ++page) {
    if (page >= kMaxPages) {
      throw DriveHistoryPagingError("The drive history listing did not end after " +
                                    std::to_string(kMaxPages) + " pages.");
    }
    zelq::DriveHistoryListRequest request;
    request.limit = kPageLimit;
    // The first page's time only; the cursor of later pages carries the original query.
    request.updatedSince = page == 0 ? updatedSince : 0;
    request.offset = offset;
    request.filter = {{"deleted", "true:false"}};
    auto answer = guarded(session, [&](zelq::DriveHistoryManager& manager, const auto& account) {
      return manager.list(request, account);
    });
    if (page == 0) listing.serviceTime = answer.serviceTime;
    for (const auto& record : answer.data) listing.records.push_back(listedEntity(record));
    const std::string& next = answer.pagination.next;
    if (next.empty()) break;
    if (!cursors.insert(next).second) {
      throw DriveHistoryPagingError("The drive history listing repeated a page.");
    }
    offset = next;
  }
  return listing;
}

std::vector<std::shared_ptr<DriveHistoryEntity>>& DriveHistoryProvider::getHistoryList(
    std::vector<std::shared_ptr<DriveHistoryEntity>>& list,
    std::optional<std::int64_t> updatedSince) {
  HistoryListing listing = listHistory(updatedSince.value_or(0));
  list.insert(list.end(), listing.records.begin(), listing.records.end());
  return list;
}

zelq::DriveHistory DriveHistoryProvider::getHistoryItem(const std::string& historyId,
                                                        Session session) {
  return guarded(session, [&](zelq::DriveHistoryManager& manager, const auto& account) {
    return manager.fetchDriveHistory(historyId, account);
  });
}

}  // namespace quorvel
