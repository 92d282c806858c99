#include "quorvel/drive_design/models/stock_length.h"

#include <algorithm>
#include <cmath>

#include "quorvel/shared/units.h"

namespace quorvel {

namespace {

// Half a unit of the last digit a length field shows (two decimals, in the field's unit): a
// length that shows as a stock length counts as that stock length, so a shown value sent back
// (49.21 in for 1,250 mm) is no special length.
constexpr double kHalfShownDigit = 0.005;
// The band within which the calculation fits a belt to its length (mm): a centre distance it
// worked out for a stock length gives back that stock length to within this.
constexpr double kCalculationBandMm = 0.01;

}  // namespace

double stockUnitsFromMillimetres(double lengthMm, bool stockInches) {
  return stockInches ? millimetresToInches(lengthMm) : lengthMm;
}

double stockUnitsFrom(LengthUnit unit, double length, bool stockInches) {
  if (stockInches) return unit == LengthUnit::inch ? length : millimetresToInches(length);
  return toMillimetres(unit, length);
}

double lengthFromStockUnits(double stockLength, LengthUnit unit, bool stockInches) {
  if (unit == LengthUnit::inch) return stockInches ? stockLength : millimetresToInches(stockLength);
  return stockInches ? inchesToMillimetres(stockLength) : stockLength;
}

std::optional<double> nearestStockLength(std::optional<double> target,
                                         const std::vector<double>& list) {
  if (!target || list.empty()) return std::nullopt;
  double best = list.front();
  for (double entry : list) {
    if (std::abs(entry - *target) <= std::abs(best - *target)) best = entry;
  }
  return best;
}

bool showsAsStockLength(const std::vector<double>& list, bool stockInches, LengthUnit unit,
                        double length) {
  const double band = fromMillimetres(unit, kCalculationBandMm);
  const double tolerance = std::max(kHalfShownDigit, band);
  for (double entry : list) {
    const double shown = lengthFromStockUnits(entry, unit, stockInches);
    // A hair of room for the binary round trip of an exact half.
    const double slack = 1e-9 * std::max(1.0, std::abs(shown));
    if (std::abs(shown - length) <= tolerance + slack) return true;
  }
  return false;
}

CalculationQuantity calculationQuantityOf(DriveSpecTypeForCalculation kind, double centerDistance,
                                          double stockLength, double actualLength, LengthUnit unit,
                                          bool stockInches) {
  switch (kind) {
    case DriveSpecTypeForCalculation::actualBeltLength:
      return {"actualBeltLength", stockUnitsFrom(unit, actualLength, stockInches)};
    case DriveSpecTypeForCalculation::stockBeltLength:
      return {"stockBeltLength", stockLength};
    case DriveSpecTypeForCalculation::centerDistance:
      break;
  }
  return {"centerDistance", toMillimetres(unit, centerDistance)};
}

}  // namespace quorvel
