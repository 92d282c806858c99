// Planted breach: a holder that names a library type without including its header, as a holder
// batched beside the door's sources once compiled.
#include "quorvel/provider/quorvane_belt_data_sdk_provider.h"

namespace quorvel {

double plantedDiameter(const quorvane::BeltDriveXY& drive) {
  return drive.pulleys.at(0).diameter;
}

}  // namespace quorvel
