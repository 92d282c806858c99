// A saved record's form on the wire, both ways: the design-inputs maps (27 pairs for a new
// drive, 25 for an existing one), the create and update requests built from a record (texts cut
// to what the fields hold), the save of a design on screen (what its form has not set goes as
// null), and a service record read back into an entity. Nothing else writes or reads these keys.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "quorvel/drive_history/models/drive_history_entity.h"
#include "quorvel/shared/text_limits.h"
#include "zelq/drive_history_models.h"

namespace quorvel {

// A text as sent: its first `limit` characters (UTF-16 units, never half of one character, as
// utf16Prefix cuts), the most the application's own field for it holds. Names, descriptions and
// the texts of the design inputs go out so, whatever a record brought from elsewhere holds.
std::string sendableText(std::string_view text, int limit = kTextFieldMaxLength);

// The 27-pair new-drive or 25-pair existing-drive map, chosen by the record's solutionType;
// every value null when the record lacks the matching sub-record; texts as sent (sendableText).
zelq::Json driveDesignInputs(const DriveHistoryEntity& record);
// A service record as an unboxed, synced entity. Throws zelq::MalformedAnswerError for a record
// the SDK could not read, for a value of the wrong kind, and for a number that is not finite or
// out of range (never read as another value).
std::shared_ptr<DriveHistoryEntity> entityFromService(const zelq::DriveHistory& record);
// entityFromService, except that a record it cannot read, or one without an id, becomes an entity
// that carries only the service's id, name, times and deletion mark, with the reason in
// unreadableReason.
std::shared_ptr<DriveHistoryEntity> listedEntity(const zelq::DriveHistory& record);

// The create request of a stored record as it is (a copy, or the upload of an unsynchronised
// record), under the given name and description; no client record id.
zelq::DriveHistoryCreateRequest copyRequestOf(const DriveHistoryEntity& record,
                                              const std::string& name,
                                              const std::string& description);
// The update request of a stored record.
zelq::DriveHistoryUpdateRequest updateRequestOf(const DriveHistoryEntity& record);

// The design on screen is a record not yet saved (the design state's mapping builds it). Its
// map as a save sends it: what the form has not set (an id or unit left empty, a new drive's
// missing factor, the belt width of a V-belt or the grooves of another belt) goes as null.
zelq::Json saveDesignInputs(const DriveHistoryEntity& design);
// The create request of a save of the design on screen.
zelq::DriveHistoryCreateRequest saveRequestOf(const std::string& name,
                                              const std::string& description,
                                              const DriveHistoryEntity& design);
// The unsynchronised local record of a create request, read back the way a service record is
// (numbers from their text, null ids and units as ""), dated now and not yet given an id.
std::shared_ptr<DriveHistoryEntity> unsyncedRecordOf(
    const zelq::DriveHistoryCreateRequest& request);
// Whether the design on screen differs from the saved record's design inputs, energy values
// or belt set; none when the record has no design inputs of its solution type.
std::optional<bool> designDiffersFromRecord(const DriveHistoryEntity& record,
                                            const DriveHistoryEntity& design);

}  // namespace quorvel
