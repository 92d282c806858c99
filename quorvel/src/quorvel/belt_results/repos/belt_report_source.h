// The report data of one solution on the current drive, behind a seam so the report requests
// can be tested without the belt data package. The real one is the design adapter's.
#pragma once

#include <optional>

#include "quorvel/pdf/models/report_data.h"
#include "quorvel/provider/quorvane_belt_data_sdk_provider.h"

namespace quorvel {

class BeltReportSource {
 public:
  virtual ~BeltReportSource() = default;
  // The drive layout data (which also carry the tension values) when `layout`, else the belt
  // tensioning data when `tensioning`, else none. Throws what the belt data package throws,
  // and when there is no current drive.
  virtual std::optional<ReportData> calculatePdfValues(bool tensioning, bool layout,
                                                       const ReportSettings& settings,
                                                       const SolutionData& solution) = 0;
};

}  // namespace quorvel
