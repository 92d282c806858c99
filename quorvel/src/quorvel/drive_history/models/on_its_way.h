// A saved project stored on this computer whose create the drive-history service has not
// confirmed yet: it is listed at once, marked as on its way, until the service confirms it.
#pragma once

#include "quorvel/drive_history/models/drive_history_entity.h"

namespace quorvel {

inline constexpr const char* kOnItsWayText = "on its way to the service";
inline constexpr const char* kOnItsWayToolTip =
    "Stored on this computer; the drive-history service has not confirmed it yet.";

inline bool isOnItsWay(const DriveHistoryEntity& record) {
  return record.syncStatus == "created" && !record.isDeleted;
}

}  // namespace quorvel
