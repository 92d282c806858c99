// The gateway between saved projects and the drive-history service: sends the requests of a
// stored record (their form is record_wire_form's) and pages through listings. Every request goes
// through the identity session guard, and a request of a synchronisation only under the session
// of the account that started it. Calls block; callers run them off the UI thread.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "quorvel/drive_history/models/drive_history_entity.h"
#include "quorvel/drive_history/providers/record_wire_form.h"
#include "vyrd/provider/vyrd_sdk_provider.h"
#include "zelq/errors.h"
#include "zelq/zelq.h"

namespace quorvel {

// A listing that does not end within the page bound (a cursor that keeps coming back).
class DriveHistoryPagingError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The session a request goes out under: the account (its access token's subject, as
// zelq::Manager::sessionAccount gives it) that a synchronisation started with. A request bound to
// it never goes out under another account's session.
struct SessionAccount {
  std::string account;
};

// The session of `account` is not the one signed in now; nothing was sent.
using SessionChangedError = zelq::SessionChangedException;

// One listing: every record changed since the time asked (deleted ones included), and the
// service's time when it answered the first page, when it said.
struct HistoryListing {
  std::vector<std::shared_ptr<DriveHistoryEntity>> records;
  std::optional<std::int64_t> serviceTime;
};

class DriveHistoryProvider {
 public:
  static constexpr std::int64_t kPageLimit = 1000;
  // More pages than this in one listing means the service keeps answering with a cursor.
  static constexpr int kMaxPages = 1000;
  using Session = std::optional<SessionAccount>;

  DriveHistoryProvider(zelq::ZELQ& zelq, vyrd::VYRD& vyrd);
  virtual ~DriveHistoryProvider() = default;

  // The session signed in now (reads the secure store).
  SessionAccount signedInSession() const;

  // Virtual so that a test can hold a request on its way. clientRecordId: the id this computer
  // made for the project, sent with every attempt to create it, so that the service stores it
  // once however many answers are lost. session: the request goes out only under that session
  // (else SessionChangedError, before the session is checked or refreshed); none: under
  // whichever is signed in.
  virtual zelq::DriveHistoryCreateResponse saveDriveDesignRecord(
      const DriveHistoryEntity& record, std::optional<std::string> clientRecordId = std::nullopt,
      Session session = std::nullopt);
  // The create request as it is, under the session (as above); what a new project's save sends.
  virtual zelq::DriveHistoryCreateResponse createDriveDesignRecord(
      const zelq::DriveHistoryCreateRequest& request, Session session);
  virtual zelq::DriveHistoryUpdateResponse updateDriveDesignRecord(const DriveHistoryEntity& record,
                                                                   Session session = std::nullopt);
  virtual zelq::DriveHistoryDeleteResponse deleteDriveDesignRecord(const std::string& historyId,
                                                                   Session session = std::nullopt);
  // Every record changed since updatedSince (deleted ones included). Later pages are asked with
  // updated-since 0 and the cursor, which carries the first query. A repeated cursor or more
  // than kMaxPages pages throws DriveHistoryPagingError. A record whose contents cannot be read
  // is listed as such (listedEntity), so that it costs only itself; each page is read as it
  // arrives, so that no answer is held whole.
  virtual HistoryListing listHistory(std::int64_t updatedSince, Session session = std::nullopt);
  // The service's record under that id; one that cannot be read comes with `unreadable` set
  // (listedEntity reads it as such).
  virtual zelq::DriveHistory getHistoryItem(const std::string& historyId,
                                            Session session = std::nullopt);

  // listHistory's records appended to the list (nothing from a listing that fails).
  std::vector<std::shared_ptr<DriveHistoryEntity>>& getHistoryList(
      std::vector<std::shared_ptr<DriveHistoryEntity>>& list,
      std::optional<std::int64_t> updatedSince = std::nullopt);

 private:
  // Runs the call through the identity session guard, bound to the session when one is given.
  template <typename Call>
  auto guarded(const Session& session, Call call);

  zelq::ZELQ& zelq_;
  vyrd::VyrdSdkProvider vyrdSdkProvider_;
};

}  // namespace quorvel
