#pragma once

#include <map>
#include <string>

#include "quorvane_belt_data/models/belt_drive_xy.h"
#include "quorvane_belt_data/models/pdf_data.h"

namespace quorvane {

struct SolutionData;

// Report settings: the generator reads only "dimension" ("mm" or "Inch"; "mm" when absent).
using PdfSettings = std::map<std::string, std::string>;

// Turns one solution row into the data of the report pages. Stateless; one process-wide
// instance.
class PdfDataGenerator {
 public:
  static PdfDataGenerator& instance();

  // The full drive-layout data (which carries every tensioning value as well). Reads the
  // catalogues through the provider, so they must be loaded.
  PdfData generateLayoutPdfData(const SolutionData& row, const BeltDriveXY& drive,
                                const PdfSettings& settings) const;
  // The tensioning values alone; every other field keeps its default.
  PdfData generateTensioningPdfData(const SolutionData& row) const;

 private:
  PdfDataGenerator() = default;
  static PdfDataGenerator* _instance;
};

}  // namespace quorvane
