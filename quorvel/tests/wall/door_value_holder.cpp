// Compiled as a holder of quorvel_core is: the door's public headers and values build. The
// planted breaches beside it fail only for what they plant.
#include "quorvel/provider/quorvane_belt_data_sdk_provider.h"

namespace quorvel {

double plantedDiameter(const DriveFigures& figures) {
  return figures.driveRDiameter;
}

}  // namespace quorvel
