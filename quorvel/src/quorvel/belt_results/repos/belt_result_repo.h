// Turns the design on screen, or a copy of a saved project, into the drive-history service's
// create request and the local record of the user's history box, and sends it through the
// session guard. It stores nothing itself: the save dialog's holder hands the outcome to the
// drive-history repository. The design-inputs maps come from the drive-history gateway's
// builders, so a saved project has one wire form wherever it is exchanged.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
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
  // chosenRow: the results row the design is saved with (BeltResultState::selectedRowKey).
  // The request carries the id of the last attempt of the same save (same design inputs,
  // energy values, belts and chosen row) whose project this computer has not stored yet, so
  // that the service stores it once however often it is tried; a new id otherwise.
  QCoro::Task<vyrd::ApiResult> saveProject(std::string name, std::string description,
                                           DriveHistoryEntity design, std::string chosenRow = {});
  // Sends a copy of a saved record; builds no local record. A copy of the same source under
  // the same name is the same save.
  QCoro::Task<vyrd::ApiResult> saveDriveDesignRecord(
      std::shared_ptr<const DriveHistoryEntity> record, std::string name, std::string description);
  // The caller's word on an attempt of `subject` that sent `sentId`: once its project is stored
  // on this computer the id is done with, and the next save of the same kind is a new project;
  // until then every attempt of that subject sends it.
  void attemptEnded(const std::string& subject, const std::string& sentId, bool storedHere);
  // The unsynchronised local record of a save request.
  static std::shared_ptr<DriveHistoryEntity> createDriveHistoryEntity(
      const zelq::DriveHistoryCreateRequest& request);

  // Outcome of the last call, read by the caller right after it.
  std::optional<zelq::DriveHistoryCreateResponse> createResponse;
  std::shared_ptr<DriveHistoryEntity> historyEntity;
  // The client-made id the last create request carried (a time in microseconds as decimal
  // text); a record stored without an answer keeps it, so that its upload repeats this create
  // rather than making a second project.
  std::string clientRecordId;
  // What the last call saved, as far as a retry is concerned; empty when nothing was sent.
  std::string subject;
  // Set when the last call failed because the request itself can never be accepted (the SDK's
  // validity check, or the service refusing it as invalid): such a record must not be kept for
  // a later upload. Cleared by every call.
  std::optional<std::string> invalidRequestMessage;

 private:
  QCoro::Task<vyrd::ApiResult> send(zelq::DriveHistoryCreateRequest request, std::string subject);
  std::string newClientRecordId();

  std::unique_ptr<vyrd::VyrdSdkProvider> _vyrdSdkProvider;
  Sender _sender;
  // By subject, the id sent for a save whose project this computer has not stored: the
  // service may hold it. Kept for the life of the process, whichever dialog saves.
  std::map<std::string, std::string> _unsettled;
  std::int64_t _lastIdMicros = 0;
  // Context of the off-thread sends: dies with the repository.
  std::unique_ptr<QObject> _context = std::make_unique<QObject>();
};

}  // namespace quorvel
