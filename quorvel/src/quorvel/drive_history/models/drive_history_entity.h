// One saved project (store type id 1). Lives in the user's drive-history box; a record read from
// the box is the box's live object and can save or delete itself in place.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "object_store/stored_object.h"
#include "object_store/type_adapter.h"
#include "quorvel/drive_history/models/energy_savings_data.h"
#include "quorvel/drive_history/models/existing_drive_design_data.h"
#include "quorvel/drive_history/models/new_drive_design_data.h"

namespace quorvel {

struct DriveHistoryEntity : object_store::StoredObject {
  // The service's id, or the offline save time in microseconds as decimal text; the box key.
  std::string historyId;
  std::string name;
  // Seconds since the epoch.
  std::int64_t dateOfCreation = 0;
  std::int64_t lastModificationDate = 0;
  // "TWO_PULLEY" or "MULTI_PULLEY".
  std::string driveType;
  // "NEW_DRIVE_DESIGN" or "EXISTING_DRIVE_DESIGN".
  std::string solutionType;
  std::string description;
  bool isDeleted = false;
  // Belt type codes. Shared with copies made by cloning, like the sub-records.
  std::shared_ptr<std::vector<int>> selectedBelt = std::make_shared<std::vector<int>>();
  std::shared_ptr<NewDriveDesignData> newDriveDesignData;
  std::shared_ptr<ExistingDriveDesignData> existingDriveDesignData;
  std::shared_ptr<EnergySavingsData> energySavingsData;
  // Local only.
  bool isSynced = false;
  // "created", "modified", "synced" or "deleted".
  std::string syncStatus;
  // Of the version of the service that the record was last synchronised with: the service's
  // modification time (seconds since the epoch), so that a local change can be judged against
  // the service's later versions without reading this computer's clock.
  std::int64_t lastSyncedAt = 0;
  // Local only, stored under index 15 when not empty: marks of the service content this
  // computer sent for the record since its last confirmed version, and of that version; a
  // listed version with one of these marks is this computer's own, not a change made
  // elsewhere, also after a restart. On a "created" record a mark means a create was sent.
  std::string ownVersions;
  // Not stored: the client-made id a listed service record was created with (empty otherwise).
  std::string clientRecordId;
  // Not stored: why a listed service record could not be read (empty when it could). Such a
  // record carries only the service's id, name, times and deletion mark.
  std::string unreadableReason;
  // Not stored: the synchronisation removed the record because the service had deleted it.
  bool deletedElsewhere = false;

  // Field by field (the stored fields but ownVersions); sub-records and belt lists by content.
  bool operator==(const DriveHistoryEntity& other) const;
};

class DriveHistoryEntityAdapter : public object_store::TypeAdapter<DriveHistoryEntity> {
 public:
  static constexpr std::uint8_t kTypeId = 1;
  std::uint8_t typeId() const override { return kTypeId; }
  std::shared_ptr<DriveHistoryEntity> read(object_store::BinaryReader& reader) const override;
  void write(object_store::BinaryWriter& writer, const DriveHistoryEntity& record) const override;
};

}  // namespace quorvel
