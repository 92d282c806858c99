#pragma once

#include <vector>

#include "quorvane_belt_data/calculation/data/synchronous_line_data.h"
#include "quorvane_belt_data/models/belt_drive_type.h"
#include "quorvane_belt_data/models/belt_type_name_appendix.h"

namespace quorvane {

// Catalogue accessors of the Brenzo line (codes 146-147).
class BrenzoData : public SynchronousLineData<BrenzoData> {
 public:
  static inline const std::vector<BeltDriveType> belts{BeltDriveType::stNaBrenzo8XVP,
                                                       BeltDriveType::stNaBrenzo14XVP};

  static inline const std::vector<BeltTypeNameAppendix> beltAppendixList{
      {BeltDriveType::stNaBrenzo8XVP, -1, "", "8XVP"},
      {BeltDriveType::stNaBrenzo14XVP, -1, "", "14XVP"},
  };

  static constexpr StockWidthColumn stockWidthColumn = StockWidthColumn::beltWidthA;
  static constexpr UpToLengthReading lengthCorrectionReading = UpToLengthReading::wholeNumber;
};

}  // namespace quorvane
