// The unit map of a reopened saved project: the units its record names, and where a record
// names none (an empty text, an older record, a unit it does not know), the profile's ("In" /
// "Hp" without a profile).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "quorvel/drive_design/models/drive_design_type.h"
#include "quorvel/drive_history/models/existing_drive_design_data.h"
#include "quorvel/drive_history/models/new_drive_design_data.h"

namespace quorvel {

// The saved record's texts of the shaft sizes' unit ("Inch" / "MilliMeter"); none for any
// other text. The other units are stored under the form's texts (`unitText`).
std::string_view shaftUnitRecordText(LengthUnit unit);
std::optional<LengthUnit> shaftUnitFromRecord(std::string_view text);

// The diameter, width and belt-width units a new drive does not store come from the profile. A
// stored unit other than "In" / "mm" (lengths), "Hp" / "kW" (load) or "Inch" / "MilliMeter"
// (shaft sizes) is taken as none; each such text is added once to `unknownUnits` when given.
FieldUnitMap restoredUnitsOf(const NewDriveDesignData& record,
                             const std::optional<std::string>& dimension,
                             const std::optional<std::string>& power,
                             std::vector<std::string>* unknownUnits = nullptr);
// The limits and shaft sizes an existing drive does not store come from the profile.
FieldUnitMap restoredUnitsOf(const ExistingDriveDesignData& record,
                             const std::optional<std::string>& dimension,
                             const std::optional<std::string>& power,
                             std::vector<std::string>* unknownUnits = nullptr);

// The texts the form uses for stored choices.
std::string adjustableDriveOf(int adjustablePulleyIndex);
std::string driveDirectionOf(bool isClockWise);

}  // namespace quorvel
