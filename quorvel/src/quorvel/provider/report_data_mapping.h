// Turns the belt library's report data and solution rows into the report pages' plain values.
#pragma once

#include <vector>

#include "quorvel/provider/report_data.h"

namespace quorvane {
struct PdfData;
struct SolutionData;
}  // namespace quorvane

namespace quorvel {

ReportData toReportData(const quorvane::PdfData& data);
ReportSolutionRow toReportSolutionRow(const quorvane::SolutionData& row);
std::vector<ReportSolutionRow> toReportSolutionRows(
    const std::vector<quorvane::SolutionData>& rows);

}  // namespace quorvel
