#pragma once

// The catalogue accessors all six synchronous lines share. Each line class derives from
// SynchronousLineData<Line> and supplies its `belts`, `beltAppendixList` and the two catalogue
// columns in which the lines differ.

#include <string>
#include <vector>

#include "quorvane_belt_data/calculation/data/catalogue_lookup.h"
#include "quorvane_belt_data/models/base_belt_data.h"
#include "quorvane_belt_data/models/belt_drive_type.h"
#include "quorvane_belt_data/models/belt_type_name_appendix.h"

namespace quorvane {

// The width list of a stock row that getCosts and getBeltSAPNumber search.
// In the order of the catalogue index's stock width lists.
enum class StockWidthColumn { extraColumnName1, beltWidthA, beltWidthB };
// How "Up to pitch length [mm]" of the length-correction table is read.
enum class UpToLengthReading { decimalNumber, wholeNumber };

namespace SynchronousLookup {

// The sorted pitch lengths of the section isStandardLength searches; null for a type outside
// `belts` or without a section, which has no standard length.
const std::vector<CatalogueIndex::Entry>* standardLengths(const std::vector<BeltDriveType>& belts,
                                                          const BeltDriveType& type,
                                                          const BaseBeltData& catalogue);
bool isStandardLength(const std::vector<BeltDriveType>& belts, const BeltDriveType& type,
                      const BaseBeltData& catalogue, double length);
bool isStandardDiameter(const std::vector<BeltDriveType>& belts, const BeltDriveType& type,
                        const BaseBeltData& catalogue, int teeth);
double standardDiameter(const RecommendedPulleyDiameter& row);
double getCosts(const std::vector<BeltDriveType>& belts, StockWidthColumn column,
                const BeltDriveType& type, const BaseBeltData& catalogue, double length,
                double width);
std::string getBeltSAPNumber(const std::vector<BeltDriveType>& belts, StockWidthColumn column,
                             const BeltDriveType& type, const BaseBeltData& catalogue,
                             double length, double width);
int diameterToNt(const std::vector<BeltDriveType>& belts, const BeltDriveType& type,
                 const BaseBeltData& catalogue, double diameter);
double ntToDiameter(const std::vector<BeltDriveType>& belts, const BeltDriveType& type,
                    const BaseBeltData& catalogue, double teeth);
double getSPDim(const std::vector<BeltDriveType>& belts, const BeltDriveType& type,
                const BaseBeltData& catalogue, double width);
const BeltLengthCorrection& getBeltLengthCorrectionFactor(const std::vector<BeltDriveType>& belts,
                                                          UpToLengthReading reading,
                                                          const BaseBeltData& catalogue,
                                                          const BeltDriveType& type, double length);
// parseLenient of the factor of that row, read at load.
double beltLengthCorrection(const std::vector<BeltDriveType>& belts, UpToLengthReading reading,
                            const BaseBeltData& catalogue, const BeltDriveType& type,
                            double length);
const TeethCorrection& getTeethCorrectionFactor(int teethInMesh, const BaseBeltData& catalogue);
// The catalogue's own row (valid while the catalogue lives), or CentreDistanceAllowance::empty():
// callers that keep it copy it, the others read it in place.
const CentreDistanceAllowance& getCDALim(const std::vector<BeltDriveType>& belts,
                                         const BeltDriveType& type, const BaseBeltData& catalogue,
                                         double length, double currentLength);

}  // namespace SynchronousLookup

// Static accessors of one synchronous line. A type outside Line::belts gets a neutral answer
// (false, 0, -1, "-" or an empty allowance); missing catalogue rows throw CatalogueLookupError.
template <typename Line>
class SynchronousLineData {
 public:
  // A pitch length within 0.1 mm of a stock belt of the section.
  static bool isStandardLength(const BeltDriveType& type, const BaseBeltData& catalogue,
                               double length) {
    return SynchronousLookup::isStandardLength(Line::belts, type, catalogue, length);
  }
  static const std::vector<CatalogueIndex::Entry>* standardLengths(const BeltDriveType& type,
                                                                   const BaseBeltData& catalogue) {
    return SynchronousLookup::standardLengths(Line::belts, type, catalogue);
  }
  // A recommended sprocket of the section has this tooth count.
  static bool isStandardDiameter(const BeltDriveType& type, const BaseBeltData& catalogue,
                                 int teeth) {
    return SynchronousLookup::isStandardDiameter(Line::belts, type, catalogue, teeth);
  }
  // Standard diameter of a recommended row: its pitch diameter.
  static double standardDiameter(const RecommendedPulleyDiameter& row) {
    return SynchronousLookup::standardDiameter(row);
  }
  // The same of every row of a section, read at load.
  static const std::vector<double>& standardDiameters(const CatalogueIndex::Section& section) {
    return section.recommendedPitchDiameters;
  }
  // List price of the stock belt; 0 when there is none.
  static double getCosts(const BeltDriveType& type, const BaseBeltData& catalogue,
                         double pitchLength, double width) {
    return SynchronousLookup::getCosts(Line::belts, Line::stockWidthColumn, type, catalogue,
                                       pitchLength, width);
  }
  // SAP number of the stock belt; "-" when there is none.
  static std::string getBeltSAPNumber(const BeltDriveType& type, const BaseBeltData& catalogue,
                                      double pitchLength, double width) {
    return SynchronousLookup::getBeltSAPNumber(Line::belts, Line::stockWidthColumn, type, catalogue,
                                               pitchLength, width);
  }
  // Short belt name by the line's appendix list: the section name for every width.
  static std::string getShortName(const BeltDriveType& type, double width) {
    return CatalogueLookup::shortNameOf(Line::beltAppendixList, type, width);
  }
  // Pitch diameter to whole teeth; -1 for another line's type.
  static int diameterToNt(const BeltDriveType& type, const BaseBeltData& catalogue,
                          double pitchDiameter) {
    return SynchronousLookup::diameterToNt(Line::belts, type, catalogue, pitchDiameter);
  }
  // Teeth to pitch diameter, not rounded; -1 for another line's type.
  static double ntToDiameter(const BeltDriveType& type, const BaseBeltData& catalogue,
                             double teeth) {
    return SynchronousLookup::ntToDiameter(Line::belts, type, catalogue, teeth);
  }
  // Sprocket face width for a belt width; the width itself when it is not listed.
  static double getSPDim(const BeltDriveType& type, const BaseBeltData& catalogue, double width) {
    return SynchronousLookup::getSPDim(Line::belts, type, catalogue, width);
  }
  static const BeltLengthCorrection& getBeltLengthCorrectionFactor(const BaseBeltData& catalogue,
                                                                   const BeltDriveType& type,
                                                                   double length) {
    return SynchronousLookup::getBeltLengthCorrectionFactor(
        Line::belts, Line::lengthCorrectionReading, catalogue, type, length);
  }
  static double beltLengthCorrection(const BaseBeltData& catalogue, const BeltDriveType& type,
                                     double length) {
    return SynchronousLookup::beltLengthCorrection(Line::belts, Line::lengthCorrectionReading,
                                                   catalogue, type, length);
  }
  static const TeethCorrection& getTeethCorrectionFactor(int teethInMesh,
                                                         const BaseBeltData& catalogue) {
    return SynchronousLookup::getTeethCorrectionFactor(teethInMesh, catalogue);
  }
  // Allowance row for a belt length (0 looks up the current length); an empty allowance when
  // no row covers the length.
  static const CentreDistanceAllowance& getCDALim(const BeltDriveType& type,
                                                  const BaseBeltData& catalogue, double length,
                                                  double currentLength) {
    return SynchronousLookup::getCDALim(Line::belts, type, catalogue, length, currentLength);
  }
};

}  // namespace quorvane
