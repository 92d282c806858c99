#include "quorvel/belt_results/model/no_solution_explanation.h"

#include <utility>
#include <vector>

namespace quorvel {

std::optional<std::string> noSolutionExplanation(const RejectionCounts& c) {
  const std::vector<std::pair<int, const char*>> messages = {
      {c.maxBeltSpeed,
       "Limit the Maximum Belt Speed.\tIf checked, belt speed is limited by the material of the "
       "pulley."},
      {c.optimalBeltType,
       "Select Optimal Belt Type.\tIf checked, only optimal belt types proposed by Velmora "
       "selection charts are considered."},
      {c.minCenterDistance,
       "Limit the Minimum Center Distance.\tIf checked, solutions with center distance less than "
       "0,7(D+d) are filtered."},
      {c.serviceFactor,
       "Limit the Number of Solutions.\tIf checked, solutions with to high and low actual "
       "service factor are filtered."},
      {c.otherReasons,
       "Other Reasons.\tCenter distance too short to enable slack off or belt speed exceeds "
       "overall limit or power rating could not be calculated."},
      {c.driveRBushing,
       "Warning: The required torque exceeds the rated torque of the DriveR bushing!"},
      {c.bothBushings,
       "Warning: The required torque exceeds the rated torque of the DriveR & DriveN bushings!"},
      // The DriveN message only stands alone: the combined one already names that bushing.
      {c.bothBushings == 0 ? c.driveNBushing : 0,
       "Warning: The required torque exceeds the rated torque of the DriveN bushing!"},
  };
  std::string text;
  bool any = false;
  for (const auto& [count, message] : messages) {
    if (count <= 0) continue;
    if (any) text += "\r\n";
    text += message;
    any = true;
  }
  if (!any) return std::nullopt;
  return text;
}

std::optional<std::string> rejectedDriveReason(const RejectionCounts& counts) {
  if (counts.existingDriveReason == nullptr || *counts.existingDriveReason == '\0') {
    return std::nullopt;
  }
  return std::string(counts.existingDriveReason);
}

}  // namespace quorvel
