// What tells a version of a project this computer sent from one made elsewhere: a short mark of
// what the service keeps of a record, kept on the record for the versions it sent.
#pragma once

#include <string>

#include "quorvel/drive_history/models/drive_history_entity.h"
#include "zelq/drive_history_models.h"

namespace quorvel {

// What the service keeps of a record (no description, no local state; texts as sent), for
// telling whether a listed copy is one this computer already knows.
zelq::Json serviceContent(const DriveHistoryEntity& record);
// A short mark of what the service keeps of a record: equal marks, equal content.
std::string versionMark(const DriveHistoryEntity& record);
// Whether the remote version's mark is one the local record keeps.
bool hasOwnMark(const DriveHistoryEntity& local, const DriveHistoryEntity& remote);
// Adds the mark of content about to be sent; answers whether it was new.
bool rememberSent(DriveHistoryEntity& record, const DriveHistoryEntity& sent);
// The same field values with sub-records and belt list of its own; belongs to no box.
DriveHistoryEntity detachedCopy(const DriveHistoryEntity& record);

}  // namespace quorvel
