// The new-drive calculation's inputs taken from the design on screen, built once as the door's
// value.
#pragma once

#include "quorvel/drive_design/state/drive_design_state.h"
#include "quorvel/provider/belt_values.h"

namespace quorvel {

// Lengths and the load in the calculation's units (mm, kW); the shaft unit "Mm" when the design
// names none; an "Unknown" shaft size as "-1"; a service factor the design has none of as its
// default (kDefaultVBeltServiceFactor, kDefaultSyncServiceFactor).
NewDriveInputs newDriveInputsFrom(const DriveDesignState& design);

}  // namespace quorvel
