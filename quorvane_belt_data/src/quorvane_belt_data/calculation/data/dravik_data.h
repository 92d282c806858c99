#pragma once

#include <optional>
#include <string>
#include <vector>

#include "quorvane_belt_data/calculation/data/friction_line_data.h"
#include "quorvane_belt_data/models/base_belt_data.h"
#include "quorvane_belt_data/models/belt_drive_type.h"

namespace quorvane {

struct BeltDriveXY;
struct Point;
struct ResultTask;

// Catalogue accessors of the V-belt line (codes 100-132 and 148-150). The fallback type
// stDravikA is not in `belts`, so it gets the neutral answers of another line's type.
class DravikData {
 public:
  static inline const std::vector<BeltDriveType> belts{
      BeltDriveType::stNaClassicalZ,  BeltDriveType::stNaClassicalA,
      BeltDriveType::stNaClassicalB,  BeltDriveType::stNaClassicalC,
      BeltDriveType::stNaClassicalD,  BeltDriveType::stNaClassicalAX,
      BeltDriveType::stNaClassicalBX, BeltDriveType::stNaClassicalCX,
      BeltDriveType::stNaWedgeZ,      BeltDriveType::stNaWedge3V,
      BeltDriveType::stNaWedge5V,     BeltDriveType::stNaWedge8V,
      BeltDriveType::stNaWedge3VX,    BeltDriveType::stNaWedge5VX,
      BeltDriveType::stNaKaldren3V,   BeltDriveType::stNaKaldren3VX,
      BeltDriveType::stNaKaldren5V,   BeltDriveType::stNaKaldren5VX,
      BeltDriveType::stNaKaldren8V,   BeltDriveType::stNaKaldrenB,
      BeltDriveType::stNaKaldrenBX,   BeltDriveType::stNaKaldrenC,
      BeltDriveType::stNaKaldrenCX,   BeltDriveType::stNaKaldrenD,
      BeltDriveType::stNaKaldren5VF,  BeltDriveType::stNaKaldren8VF,
      BeltDriveType::stNaOlvendSPA,   BeltDriveType::stNaOlvendSPB,
      BeltDriveType::stNaOlvendSPC,   BeltDriveType::stNaOlvendXPZ,
      BeltDriveType::stNaOlvendXPA,   BeltDriveType::stNaOlvendXPB,
      BeltDriveType::stNaOlvendXPC,   BeltDriveType::stNaWedgeQzt3V,
      BeltDriveType::stNaWedgeQzt5V,  BeltDriveType::stNaWedgeQzt8V};

  // A datum length within 0.1 mm of a stock belt of the section.
  static bool isStandardLength(const BeltDriveType& type, const BaseBeltData& catalogue,
                               double length);
  // The sorted stock lengths isStandardLength searches (null: no length is standard).
  static const std::vector<CatalogueIndex::Entry>* standardLengths(const BeltDriveType& type,
                                                                   const BaseBeltData& catalogue);
  // A recommended datum diameter of the section within 0.1 mm.
  static bool isStandardDiameter(const BeltDriveType& type, const BaseBeltData& catalogue,
                                 double diameter);
  // List price of `count` stock belts of that datum length; 0 when there is none.
  static double getCosts(const BeltDriveType& type, int count, const BaseBeltData& catalogue,
                         double length);
  // The stock belt getCosts and getBeltSAPNumber read (none for a type outside `belts`), and
  // what each gives for it: a caller asking both finds the belt once.
  static std::optional<FrictionLookup::StockEntry> stockBelt(const BeltDriveType& type, int count,
                                                             const BaseBeltData& catalogue,
                                                             double length);
  static double costOf(const std::optional<FrictionLookup::StockEntry>& belt, int count);
  static std::string sapOf(const std::optional<FrictionLookup::StockEntry>& belt);
  // SAP number of the stock belt for that datum length and count; "-" when there is none.
  static std::string getBeltSAPNumber(const BeltDriveType& type, int count,
                                      const BaseBeltData& catalogue, double length);
  // Catalogue name of the stock belt; "N/A" when the length is not a stock length.
  static std::string getName(const BeltDriveType& type, const BaseBeltData& catalogue,
                             double length);
  // Standard diameter of a recommended row: its datum diameter.
  static double standardDiameter(const RecommendedPulleyDiameter& row);
  // The same of every row of a section, read at load.
  static const std::vector<double>& standardDiameters(const CatalogueIndex::Section& section) {
    return section.recommendedDatumDiameters;
  }
  // Datum diameter differential of the section, mm.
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

  // First optimisation pass of new designs: keeps the stock length needing the fewest belts
  // (then the nearest centre distance) in the task.
  static void initialMicroOptimization(const std::vector<double>& driverGrooves,
                                       const std::vector<double>& drivenGrooves, int driverPosition,
                                       int drivenPosition, ResultTask& task, BeltDriveXY& drive,
                                       const Point& desiredOrigin, bool strict);
};

}  // namespace quorvane
