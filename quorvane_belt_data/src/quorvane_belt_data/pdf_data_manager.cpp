#include "quorvane_belt_data/pdf_data_manager.h"

#include "quorvane_belt_data/calculation/solution_data.h"

namespace quorvane {

std::optional<PdfData> PdfDataManager::calculatePdfValues(const BeltDriveXY& drive,
                                                          bool tensioningSelected,
                                                          bool layoutSelected,
                                                          const PdfSettings& settings,
                                                          const SolutionData& row) const {
  if (layoutSelected)
    return PdfDataGenerator::instance().generateLayoutPdfData(row, drive, settings);
  if (tensioningSelected) return PdfDataGenerator::instance().generateTensioningPdfData(row);
  return std::nullopt;
}

}  // namespace quorvane
