#pragma once

#include <vector>

#include "quorvane_belt_data/calculation/data/synchronous_line_data.h"
#include "quorvane_belt_data/models/belt_drive_type.h"
#include "quorvane_belt_data/models/belt_type_name_appendix.h"

namespace quorvane {

// Catalogue accessors of the Lumeth line (codes 155-156).
class LumethData : public SynchronousLineData<LumethData> {
 public:
  static inline const std::vector<BeltDriveType> belts{BeltDriveType::stNaLumethC8M,
                                                       BeltDriveType::stNaLumethC14M};

  static inline const std::vector<BeltTypeNameAppendix> beltAppendixList{
      {BeltDriveType::stNaLumethC8M, -1, "", "NWK8M"},
      {BeltDriveType::stNaLumethC14M, -1, "", "NWK14M"},
  };

  static constexpr StockWidthColumn stockWidthColumn = StockWidthColumn::beltWidthA;
  static constexpr UpToLengthReading lengthCorrectionReading = UpToLengthReading::wholeNumber;
};

}  // namespace quorvane
