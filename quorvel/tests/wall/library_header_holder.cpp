// Planted breach: a holder that includes one of the belt library's headers.
#include "quorvane_belt_data/models/belt_drive_xy.h"
#include "quorvel/provider/quorvane_belt_data_sdk_provider.h"

namespace quorvel {

double plantedDiameter(const quorvane::BeltDriveXY& drive) {
  return drive.pulleys.at(0).diameter;
}

}  // namespace quorvel
