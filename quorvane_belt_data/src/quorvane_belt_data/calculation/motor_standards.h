#pragma once

// Smallest driver pulley a motor standard permits for a motor's power and speed.

namespace quorvane::BeltDriveUtils {

// NEMA minimum driver diameter in mm. Selector 1 gives the set 1 value reduced by 0.9 (the
// synchronous engines), 2 the set 1 value, 3 the set 2 value; any other selector gives 0.
double getNema(int selector, double speed, double power);

// EU motor standard minimum driver diameter in mm for a motor of `power` kW at `speed` rpm.
double getEUMotorStandard(double speed, double power);

}  // namespace quorvane::BeltDriveUtils
