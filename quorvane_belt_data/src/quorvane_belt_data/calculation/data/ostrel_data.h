#pragma once

#include <string>
#include <vector>

#include "quorvane_belt_data/models/base_belt_data.h"
#include "quorvane_belt_data/models/belt_drive_type.h"
#include "quorvane_belt_data/models/belt_type_name_appendix.h"

namespace quorvane {

struct BeltDriveXY;
struct Point;
struct ResultTask;

// Catalogue accessors of the ribbed belt line (codes 151-154); counts are rib counts.
class OstrelData {
 public:
  static inline const std::vector<BeltDriveType> belts{
      BeltDriveType::stNaOstrelPJ, BeltDriveType::stNaOstrelPK, BeltDriveType::stNaOstrelPL,
      BeltDriveType::stNaOstrelPM};

  static inline const std::vector<BeltTypeNameAppendix> beltAppendixList{
      {BeltDriveType::stNaOstrelPJ, -1, "", "J"},
      {BeltDriveType::stNaOstrelPK, -1, "", "K"},
      {BeltDriveType::stNaOstrelPL, -1, "", "L"},
      {BeltDriveType::stNaOstrelPM, -1, "", "M"},
  };

  // An effective length within 0.1 mm of a stock belt of the section.
  static bool isStandardLength(const BeltDriveType& type, const BaseBeltData& catalogue,
                               double length);
  // The sorted stock lengths isStandardLength searches (null: no length is standard).
  static const std::vector<CatalogueIndex::Entry>* standardLengths(const BeltDriveType& type,
                                                                   const BaseBeltData& catalogue);
  // The first effective diameter of a recommended row of the section within 0.1 mm.
  static bool isStandardDiameter(const BeltDriveType& type, const BaseBeltData& catalogue,
                                 double diameter);
  // Standard diameter of a recommended row: its first effective diameter; a row without one
  // reads like a missing cell (0).
  static double standardDiameter(const RecommendedPulleyDiameter& row);
  // The same of every row of a section, read at load.
  static const std::vector<double>& standardDiameters(const CatalogueIndex::Section& section) {
    return section.recommendedEffectiveDiameters;
  }
  // SAP number of the stock belt for that effective length and rib count; "-" when none.
  static std::string getBeltSAPNumber(const BeltDriveType& type, int ribs,
                                      const BaseBeltData& catalogue, double length);
  // Profile letter of the section ("J" for PJ).
  static std::string getShortName(const BeltDriveType& type, double width);
  // Effective diameter differential of the section, mm.
  static double getDDDiff(const BeltDriveType& type, const BaseBeltData& catalogue);
  // Allowance row by "Up to datum length [mm]" (0 looks up the current length); an empty
  // allowance when no row covers the length.
  static const CentreDistanceAllowance& getCDALim(const BeltDriveType& type,
                                                  const BaseBeltData& catalogue, double length,
                                                  double currentLength);
  // getCDALim(type, catalogue, length, 0) of each of `lengths`, in order.
  static std::vector<const CentreDistanceAllowance*> getCDALims(const BeltDriveType& type,
                                                                const BaseBeltData& catalogue,
                                                                const std::vector<double>& lengths);

  // First optimisation pass of new designs: keeps the stock length needing the fewest ribs
  // (then the nearest centre distance) in the task.
  static void initialMicroOptimization(const std::vector<double>& driverGrooves,
                                       const std::vector<double>& drivenGrooves, int driverPosition,
                                       int drivenPosition, ResultTask& task, BeltDriveXY& drive,
                                       const Point& desiredOrigin, bool strict);
  // First position of the row's "Number of grooves" entries holding the rib count; -1 when none.
  static int getPulleyIndex(const BeltDriveType& type, int row, const BaseBeltData& catalogue,
                            double count);
};

}  // namespace quorvane
