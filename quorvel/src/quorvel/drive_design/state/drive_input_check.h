// The range check Proceed makes over a whole design state: a saved project or a unit change can
// bring numbers the fields never showed in a parseable form, so the state itself is checked.
#pragma once

#include <QString>

#include "quorvel/drive_design/state/drive_design_state.h"

namespace quorvel {

// The message of the first input of `s` outside its accepted range, or an empty text.
QString outOfRangeInput(const DriveDesignState& s);

}  // namespace quorvel
