#pragma once

#include <vector>

#include "quorvane_belt_data/calculation/data/synchronous_line_data.h"
#include "quorvane_belt_data/models/belt_drive_type.h"
#include "quorvane_belt_data/models/belt_type_name_appendix.h"

namespace quorvane {

// Catalogue accessors of the Zentor line (codes 133-137). The line has no length correction.
class ZentorData : public SynchronousLineData<ZentorData> {
 public:
  static inline const std::vector<BeltDriveType> belts{
      BeltDriveType::stNaZentorXL, BeltDriveType::stNaZentorL, BeltDriveType::stNaZentorH,
      BeltDriveType::stNaZentorXH, BeltDriveType::stNaZentorXXH};

  static inline const std::vector<BeltTypeNameAppendix> beltAppendixList{
      {BeltDriveType::stNaZentorXL, -1, "", "XL"},   {BeltDriveType::stNaZentorL, -1, "", "L"},
      {BeltDriveType::stNaZentorH, -1, "", "H"},     {BeltDriveType::stNaZentorXH, -1, "", "XH"},
      {BeltDriveType::stNaZentorXXH, -1, "", "XXH"},
  };

  static constexpr StockWidthColumn stockWidthColumn = StockWidthColumn::beltWidthA;
  static constexpr UpToLengthReading lengthCorrectionReading = UpToLengthReading::decimalNumber;

  static const BeltLengthCorrection& getBeltLengthCorrectionFactor(const BaseBeltData&,
                                                                   const BeltDriveType&,
                                                                   double) = delete;
};

}  // namespace quorvane
