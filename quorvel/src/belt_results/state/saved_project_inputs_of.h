// The saved-project inputs of the design on screen.
#pragma once

#include "belt_results/model/saved_project_inputs.h"
#include "drive_design/state/drive_design_state.h"
#include "service_factor/state/service_factor_state.h"

namespace quorvel {

SavedProjectInputs savedProjectInputsOf(const DriveDesignState& design,
                                        const ServiceFactorState& serviceFactor);

}  // namespace quorvel
