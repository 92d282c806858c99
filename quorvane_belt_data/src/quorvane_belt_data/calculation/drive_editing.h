#pragma once

// Edits the design screens make to the shared drive, and the choice lists they fill from the
// catalogue. Every edit but setCurrentComboWidthGroove and updateTravelDistances re-validates the
// drive's geometry. The pulley edits take the pulley being edited (an element of drive.pulleys)
// as their first argument.

#include <string>
#include <string_view>
#include <vector>

#include "quorvane_belt_data/models/belt.h"
#include "quorvane_belt_data/models/belt_drive_type.h"
#include "quorvane_belt_data/models/belt_drive_xy.h"
#include "quorvane_belt_data/models/point.h"
#include "quorvane_belt_data/models/pulley_xy.h"

namespace quorvane {

class BaseBeltData;

// Belt speed constant: m/s = rpm x diameter (mm) / 19098.6.
inline constexpr double kBeltSpeedFactor = 19098.6;
// The longest belt a length entry can ask for, mm.
inline constexpr double kMaxEnteredBeltLength = 100000;

// Diameter differential the edits add to a pulley diameter for the belt speed: the section's
// datum differential for friction codes, 0 otherwise.
double editingDiameterDifferential(const BeltDriveType& type, const BaseBeltData& catalogue);

// Moves the adjustable pulley until the belt has the entered length (millimetres or inches by the
// type). A text that is not a number is reported to the diagnostics sink and asks for 0, so the
// drive stays.
void setBeltLength(std::string_view text, const BeltDriveType& type, BeltDriveXY& drive,
                   const BaseBeltData& catalogue, Point start);

// Chooses "Standard", "Optimal" or a manual width (synchronous) or belt count (friction). A width
// text that is not a number is reported to the diagnostics sink and leaves the belt unchanged.
void setCurrentComboWidthGroove(std::string_view text, const BeltDriveType& type,
                                BeltDriveXY& drive);

// Travel limits of an existing drive's belt from the allowance row of its line for the current
// belt length; the catalogue is the provider's one for the type's line.
void updateTravelDistances(BeltDriveXY& drive, const BeltDriveType& type);
// As above with the line's catalogue given.
void updateTravelDistances(BeltDriveXY& drive, const BeltDriveType& type,
                           const BaseBeltData& catalogue);

// Stock belt lengths of the section as display texts, in catalogue order.
std::vector<std::string> getBeltLengthList(const BeltDriveType& type,
                                           const BaseBeltData& catalogue);
// "Standard", "Optimal" (not for Quessar) and the section's widths or groove counts.
std::vector<std::string> getGrooveWidthComboList(const BeltDriveType& type,
                                                 const BaseBeltData& catalogue);

// Makes the pulley at `position` the adjustable one and recomputes the belt; throws
// std::out_of_range when no pulley is at that position.
void updateAdjustableIndex(Belt& belt, int position, const BeltDriveType& type, BeltDriveXY& drive,
                           const BaseBeltData& catalogue);

// Moves the pulley's centre and re-validates; nothing happens when the point is its origin.
void updateCenterDistance(PulleyXY& pulley, Point point, const BeltDriveType& type,
                          BeltDriveXY& drive, const BaseBeltData& catalogue);
// Re-validation after a pulley edit; an existing drive keeps its pulleys' diameters as limits.
void changed(PulleyXY& pulley, const BeltDriveType& type, BeltDriveXY& drive,
             const BaseBeltData& catalogue);
void setSpeed(PulleyXY& pulley, const BeltDriveType& type, const BaseBeltData& catalogue,
              BeltDriveXY& drive, double speed);
// Belt speed and the derived pulley speeds after a speed change of this pulley.
void refreshSpeed(PulleyXY& pulley, const BeltDriveType& type, const BaseBeltData& catalogue,
                  BeltDriveXY& drive);
// Diameter in mm (friction) or tooth count (synchronous) of the pulley at `position`; text that
// is not a number counts as 0.
void setDiameter(PulleyXY& pulley, std::string_view text, const BeltDriveType& type,
                 BeltDriveXY& drive, const BaseBeltData& catalogue, int position);
void refreshDiameter(PulleyXY& pulley, const BeltDriveType& type, const BaseBeltData& catalogue,
                     int position, BeltDriveXY& drive);
// Whether the pulley is a catalogue pulley; a non-catalogue pulley gets the fit "N/A".
void updateDriveStandard(PulleyXY& pulley, const BeltDriveType& type,
                         const BaseBeltData& catalogue);
// Recommended diameters (friction) or tooth counts (synchronous) of the section, ascending;
// throws std::out_of_range when no pulley is at `position`.
std::vector<std::string> getPulleyDiameterList(const PulleyXY& pulley, int position,
                                               const BeltDriveType& type, const BeltDriveXY& drive,
                                               const BaseBeltData& catalogue);

}  // namespace quorvane
