// Turns the design on screen, or a copy of a saved project, into the drive-history service's
// create request and the local record of the user's history box, and sends it through the
// session guard. It stores nothing itself: the save dialog's holder hands the outcome to the
// drive-history repository. The design-inputs maps come from the drive-history gateway's
// builders, so a saved project has one wire form wherever it is exchanged.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <qcoro/qcorotask.h>
#include <QObject>

#include "quorvel/drive_history/models/drive_history_entity.h"
#include "vyrd/provider/api_result.h"
#include "vyrd/provider/vyrd_sdk_provider.h"
#include "zelq/drive_history_models.h"
#include "zelq/zelq.h"

namespace quorvel {

// The design on screen is a record not yet saved (the design state's mapping builds it).
// Its 27-key new-drive or 25-key existing-drive map, in wire order.
zelq::Json saveDesignInputs(const DriveHistoryEntity& design);
// The create request of a save of the design on screen.
zelq::DriveHistoryCreateRequest saveRequestOf(const std::string& name,
                                              const std::string& description,
                                              const DriveHistoryEntity& design);
// The create request of a copy of a saved record under a new name and description.
zelq::DriveHistoryCreateRequest copyRequestOf(const DriveHistoryEntity& record,
                                              const std::string& name,
                                              const std::string& description);
// Whether the design on screen differs from the saved record's design inputs, energy values
// or belt set; none when the record has no design inputs of its solution type.
std::optional<bool> designDiffersFromRecord(const DriveHistoryEntity& record,
                                            const DriveHistoryEntity& design);

class BeltResultRepo {
 public:
  // Sends one create request and gives the service's answer; throws what the SDKs throw.
  using Sender =
      std::function<zelq::DriveHistoryCreateResponse(const zelq::DriveHistoryCreateRequest&)>;

  BeltResultRepo(zelq::ZELQ& zelq, vyrd::VYRD& vyrd);
  // With another sender (tests of the failure mapping).
  explicit BeltResultRepo(Sender sender);

  // Builds the local record first (historyEntity), then sends the request. success: the
  // service took it; unauthorized: the session is gone; failure: anything else.
  // retryOf: the clientRecordId of an earlier attempt of this same save, sent again so that
  // the service stores the project once however often it is tried; empty for a new one.
  QCoro::Task<vyrd::ApiResult> saveProject(std::string name, std::string description,
                                           DriveHistoryEntity design, std::string retryOf = {});
  // Sends a copy of a saved record; builds no local record.
  QCoro::Task<vyrd::ApiResult> saveDriveDesignRecord(
      std::shared_ptr<const DriveHistoryEntity> record, std::string name, std::string description,
      std::string retryOf = {});
  // The unsynchronised local record of a save request.
  static std::shared_ptr<DriveHistoryEntity> createDriveHistoryEntity(
      const zelq::DriveHistoryCreateRequest& request);

  // Outcome of the last call, read by the caller right after it.
  std::optional<zelq::DriveHistoryCreateResponse> createResponse;
  std::shared_ptr<DriveHistoryEntity> historyEntity;
  // The client-made id the last create request carried (the send time in microseconds as
  // decimal text); a record stored without an answer keeps it, so that its upload repeats
  // this create rather than making a second project.
  std::string clientRecordId;
  // Set when the last call failed because the request itself can never be accepted (the SDK's
  // validity check, or the service refusing it as invalid): such a record must not be kept for
  // a later upload. Cleared by every call.
  std::optional<std::string> invalidRequestMessage;

 private:
  QCoro::Task<vyrd::ApiResult> send(zelq::DriveHistoryCreateRequest request, std::string retryOf);

  std::unique_ptr<vyrd::VyrdSdkProvider> _vyrdSdkProvider;
  Sender _sender;
  // Context of the off-thread sends: dies with the repository.
  std::unique_ptr<QObject> _context = std::make_unique<QObject>();
};

}  // namespace quorvel
