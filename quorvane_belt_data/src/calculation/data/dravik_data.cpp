/*
 * Answers catalogue questions about the Dravik belts: standard sizes, price, order number, name
 * and allowances. Some methods hand the work to FrictionLookup, passing the line and the supported
 * types; the diameter, price and name methods first check the type against `belts` themselves and
 * answer false, 0 or "N/A" for one that is not there.
 */
#include "calculation/data/dravik_data.h"

#include "calculation/data/catalogue_lookup.h"
#include "calculation/data/friction_line_data.h"
#include "util/number_text.h"

namespace quorvane {

namespace {
constexpr auto kLine = FrictionLookup::Line::dravik;
}  // namespace

bool DravikData::isStandardLength(const BeltDriveType& type, const BaseBeltData& catalogue,
                                  double length) {
  return FrictionLookup::isStandardLength(kLine, belts, type, catalogue, length);
}

bool DravikData::isStandardDiameter(const BeltDriveType& type, const BaseBeltData& catalogue,
                                    double diameter) {
  if (!CatalogueLookup::contains(belts, type)) return false;
  for (const auto& row : CatalogueLookup::rowsOf(catalogue.recommendedPulleyDiameters)) {
    // The tolerance of 0.1 absorbs rounding in the wanted diameter. A catalogue text that is not a
    // number reads as 0 and so cannot match an ordinary diameter.
    if (CatalogueLookup::inSection(row, type) &&
        CatalogueLookup::within(parseLenient(row.datumDiameter), diameter, 0.1)) {
      return true;
    }
  }
  return false;
}

double DravikData::getCosts(const BeltDriveType& type, int count, const BaseBeltData& catalogue,
                            double length) {
  if (!CatalogueLookup::contains(belts, type)) return 0;
  const auto entry = FrictionLookup::findStockEntry(kLine, type, catalogue, count, length);
  if (!entry) return 0;
  const auto& prices = entry->row->listPrice;
  // A row with at most one industry standard may come without prices and then costs 0. A row with
  // several still goes to parallelEntry, since its price has to be picked by position.
  if (entry->row->industryStandard.size() <= 1 && prices.empty()) return 0;
  // The list price is per belt: 12.5 with a count of 3 gives 37.5.
  return CatalogueLookup::parallelEntry(prices, entry->position, "List Price (USD)") * count;
}

std::string DravikData::getBeltSAPNumber(const BeltDriveType& type, int count,
                                         const BaseBeltData& catalogue, double length) {
  return FrictionLookup::getBeltSAPNumber(kLine, belts, type, count, catalogue, length);
}

std::string DravikData::getName(const BeltDriveType& type, const BaseBeltData& catalogue,
                                double length) {
  if (!CatalogueLookup::contains(belts, type)) return "N/A";
  for (const auto& row : CatalogueLookup::rowsOf(catalogue.standardStockSizes)) {
    if (CatalogueLookup::inSection(row, type) &&
        CatalogueLookup::within(FrictionLookup::stockLength(kLine, row), length, 0.1)) {
      // The first row that fits decides. If it has no name the search throws instead of trying
      // later rows, so "N/A" is kept for a type or length that was not found.
      if (row.bName.empty()) {
        throw CatalogueLookupError("No element: stock belt of section " + type.shortName +
                                   " has no catalogue name");
      }
      return row.bName.front();
    }
  }
  return "N/A";
}

double DravikData::getDDDiff(const BeltDriveType& type, const BaseBeltData& catalogue) {
  return FrictionLookup::getDDDiff(kLine, belts, type, catalogue);
}

CentreDistanceAllowance DravikData::getCDALim(const BeltDriveType& type,
                                              const BaseBeltData& catalogue, double length,
                                              double currentLength) {
  return FrictionLookup::getCDALim(belts, type, catalogue, length, currentLength);
}

}  // namespace quorvane
