#pragma once

#include <string>
#include <vector>

#include "quorvane_belt_data/calculation/data/synchronous_line_data.h"
#include "quorvane_belt_data/models/belt_drive_type.h"
#include "quorvane_belt_data/models/belt_type_name_appendix.h"

namespace quorvane {

// Catalogue accessors of the Quessar line (codes 144-145). Its short name is the one-letter
// width code of the belt.
class QuessarData : public SynchronousLineData<QuessarData> {
 public:
  static inline const std::vector<BeltDriveType> belts{BeltDriveType::stNaQuessar8M,
                                                       BeltDriveType::stNaQuessar14M};

  static inline const std::vector<BeltTypeNameAppendix> beltAppendixList{
      {BeltDriveType::stNaQuessar8M, 16, "Y", ""},  {BeltDriveType::stNaQuessar8M, 32, "W", ""},
      {BeltDriveType::stNaQuessar8M, 48, "S", ""},  {BeltDriveType::stNaQuessar8M, 64, "P", ""},
      {BeltDriveType::stNaQuessar14M, 35, "B", ""}, {BeltDriveType::stNaQuessar14M, 52.5, "G", ""},
      {BeltDriveType::stNaQuessar14M, 70, "O", ""}, {BeltDriveType::stNaQuessar14M, 105, "R", ""},
  };

  static constexpr StockWidthColumn stockWidthColumn = StockWidthColumn::beltWidthB;
  static constexpr UpToLengthReading lengthCorrectionReading = UpToLengthReading::wholeNumber;

  // Width code of the first entry of the section with exactly this width; empty when none.
  static std::string getShortName(const BeltDriveType& type, double width);

  // A stock row of section `section` within 1 mm of the pitch length lists exactly this width.
  static bool isStandardWidth(const BeltDriveType& type, const BaseBeltData& catalogue,
                              const std::string& section, double pitchLength, double width);
};

}  // namespace quorvane
