// The gateway between saved projects and the drive-history service: builds the service's
// requests from a stored record (the two design-inputs layouts), reads service records back
// into entities, and pages through listings. Every request goes through the identity session
// guard. Calls block; callers run them off the UI thread.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "quorvel/drive_history/models/drive_history_entity.h"
#include "vyrd/provider/vyrd_sdk_provider.h"
#include "zelq/zelq.h"

namespace quorvel {

// A listing that does not end within the page bound (a cursor that keeps coming back).
class DriveHistoryPagingError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The shortest decimal text that reads back as the same number, a whole number with ".0".
std::string decimalText(double value);

// The 27-pair new-drive or 25-pair existing-drive map, chosen by the record's solutionType;
// every value null when the record lacks the matching sub-record.
zelq::Json driveDesignInputs(const DriveHistoryEntity& record);
// A service record as an unboxed, synced entity. Throws zelq::MalformedAnswerError for a value
// of the wrong kind, and for a number that is not finite or out of range (never read as another
// value).
std::shared_ptr<DriveHistoryEntity> entityFromService(const zelq::DriveHistory& record);
// entityFromService, except that a record it cannot read becomes an entity that carries only
// the service's id, name, times and deletion mark, with the reason in unreadableReason.
std::shared_ptr<DriveHistoryEntity> listedEntity(const zelq::DriveHistory& record);

class DriveHistoryProvider {
 public:
  static constexpr std::int64_t kPageLimit = 1000;
  // More pages than this in one listing means the service keeps answering with a cursor.
  static constexpr int kMaxPages = 1000;

  DriveHistoryProvider(zelq::ZELQ& zelq, vyrd::VYRD& vyrd);
  virtual ~DriveHistoryProvider() = default;

  // Virtual so that a test can hold a request on its way. clientRecordId: the id this computer
  // made for the project, sent with every attempt to create it, so that the service stores it
  // once however many answers are lost.
  virtual zelq::DriveHistoryCreateResponse saveDriveDesignRecord(
      const DriveHistoryEntity& record, std::optional<std::string> clientRecordId = std::nullopt);
  virtual zelq::DriveHistoryUpdateResponse updateDriveDesignRecord(
      const DriveHistoryEntity& record);
  virtual zelq::DriveHistoryDeleteResponse deleteDriveDesignRecord(const std::string& historyId);
  // Appends every record changed since updatedSince (deleted ones included) to the list. Later
  // pages are asked with updated-since 0 and the cursor, which carries the first query. A
  // repeated cursor or more than kMaxPages pages throws DriveHistoryPagingError; nothing is
  // appended from a listing that fails. A record whose contents cannot be read is listed as
  // such (listedEntity), so that it costs only itself.
  virtual std::vector<std::shared_ptr<DriveHistoryEntity>>& getHistoryList(
      std::vector<std::shared_ptr<DriveHistoryEntity>>& list,
      std::optional<std::int64_t> updatedSince = std::nullopt,
      std::optional<std::string> offset = std::nullopt);
  virtual zelq::DriveHistory getHistoryItem(const std::string& historyId);

 private:
  zelq::ZELQ& zelq_;
  vyrd::VyrdSdkProvider vyrdSdkProvider_;
};

}  // namespace quorvel
