#pragma once

#include <optional>

#include "quorvane_belt_data/calculation/pdf_data_generator.h"
#include "quorvane_belt_data/models/belt_drive_xy.h"
#include "quorvane_belt_data/models/pdf_data.h"

namespace quorvane {

struct SolutionData;

// Chooses which report data to build for a solution row.
class PdfDataManager {
 public:
  // Layout data when the layout page is selected (it carries the tensioning values too), else
  // tensioning data when that page is selected, else nothing.
  std::optional<PdfData> calculatePdfValues(const BeltDriveXY& drive, bool tensioningSelected,
                                            bool layoutSelected, const PdfSettings& settings,
                                            const SolutionData& row) const;
};

}  // namespace quorvane
