// Why a calculation found no solution, told from the rejection counts of that same run.
#pragma once

#include <optional>
#include <string>

#include "quorvel/provider/belt_values.h"

namespace quorvel {

// The messages of every counter above 0, in their fixed order, joined by "\r\n"; none when no
// counter is above 0.
std::optional<std::string> noSolutionExplanation(const RejectionCounts& counts);

// The rule of its line that rejected an existing drive's one candidate, in words; none when the
// run named no rule.
std::optional<std::string> rejectedDriveReason(const RejectionCounts& counts);

}  // namespace quorvel
