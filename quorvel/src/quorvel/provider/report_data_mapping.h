// Turns solution rows into the result table report's plain values.
#pragma once

#include <vector>

#include "quorvel/provider/belt_values.h"
#include "quorvel/provider/report_data.h"

namespace quorvel {

ReportSolutionRow toReportSolutionRow(const SolutionData& row);
std::vector<ReportSolutionRow> toReportSolutionRows(const std::vector<SolutionData>& rows);

}  // namespace quorvel
