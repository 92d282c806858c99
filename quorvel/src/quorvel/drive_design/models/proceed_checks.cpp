#include "quorvel/drive_design/models/proceed_checks.h"

#include <initializer_list>

namespace quorvel {

bool isStandardMotorSpeed(double rpm) {
  struct Window {
    double low, high;
  };
  for (const Window w :
       {Window{850, 900}, Window{1140, 1200}, Window{1725, 1800}, Window{3450, 3600}}) {
    if (rpm >= w.low && rpm <= w.high) return true;
  }
  return false;
}

}  // namespace quorvel
