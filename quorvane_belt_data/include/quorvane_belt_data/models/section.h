#pragma once

namespace quorvane {

// Record the session attaches to a drive; copied along, never read.
struct Section {
  double value1 = 0;
  double value2 = 0;
  double value3 = 0;
};

}  // namespace quorvane
