// The new-drive calculation's inputs taken from the design on screen.
#pragma once

#include "quorvel/belt_results/state/belt_result_cubit.h"
#include "quorvel/drive_design/state/drive_design_state.h"

namespace quorvel {

// Lengths and the load in the calculation's units (mm, kW); the shaft unit "Mm" when the design
// names none.
NewDriveRequest newDriveRequestFrom(const DriveDesignState& design);

}  // namespace quorvel
