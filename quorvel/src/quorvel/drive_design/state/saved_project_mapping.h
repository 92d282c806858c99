// The one translation between the design on screen (the design and service-factor states) and
// the saved project records, both ways.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "quorvel/drive_design/state/drive_design_state.h"
#include "quorvel/drive_history/models/drive_history_entity.h"
#include "quorvel/service_factor/state/service_factor_state.h"

namespace quorvel {

// Codes of the selected belt sections in list order; empty when none were chosen.
std::vector<int> selectedBeltCodesOf(const DriveDesignState& design);
// The design inputs of a new drive; a factor the form has not set is 0, a missing unit "".
std::shared_ptr<NewDriveDesignData> newDriveDesignDataOf(const DriveDesignState& design,
                                                         const ServiceFactorState& factors);
// The design inputs of an existing drive; its factors are the factor state's selected ones.
std::shared_ptr<ExistingDriveDesignData> existingDriveDesignDataOf(
    const DriveDesignState& design, const ServiceFactorState& factors);
// Replaces the record's belts, energy values and the design inputs of its own solution type;
// its ids, dates, types and the other sub-record stay.
void rewriteDesignOf(DriveHistoryEntity& record, const DriveDesignState& design,
                     const ServiceFactorState& factors);
// The design on screen as a two-pulley project of its design type, not yet saved.
DriveHistoryEntity savedProjectOf(const DriveDesignState& design,
                                  const ServiceFactorState& factors);

// The design a saved project holds, laid over `base`, whose design type chooses the sub-record:
// every stored input in the unit its record names (units it does not name come from the profile
// values `dimension` and `power`), the service factors confirmed; the notice also tells a
// profile's `force` the reports cannot read. The session drive, the value
// lists and what the calculation derives (an existing drive's driven speed) are `base`'s; the
// stock length is the stored one, not yet matched to a stock list. None when the record lacks
// the sub-record of the design type.
std::optional<DriveDesignState> restoredDesignOf(
    const DriveHistoryEntity& record, DriveDesignState base,
    const std::optional<std::string>& dimension, const std::optional<std::string>& power,
    const std::optional<std::string>& force = std::nullopt);

// Why the saved project cannot be restored as a design of `type` (empty when it can): it lacks
// the sub-record of that type, or a stored number is not one the design can hold (not finite, or
// too large for the fields to write out).
std::string unrestorableReason(const DriveHistoryEntity& record, DriveDesignType type);

}  // namespace quorvel
