// The checks Proceed makes before a design goes to the results.
#pragma once

namespace quorvel {

// An electric motor's DriveR speed lies in one of the standard windows (bounds included):
// 850-900, 1140-1200, 1725-1800 or 3450-3600 rpm.
bool isStandardMotorSpeed(double rpm);

}  // namespace quorvel
