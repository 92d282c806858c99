// Stock belt lengths and the quantity that fixes an existing drive's geometry, free of any state
// holder. Stock units are inches when the first selected section's stock lengths are in inches
// (`stockInches`), else millimetres; other lengths are in a length unit of their field.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "quorvel/drive_design/models/drive_design_type.h"

namespace quorvel {

// A belt length in millimetres (the session drive's) in stock units.
double stockUnitsFromMillimetres(double lengthMm, bool stockInches);
// A belt length in `unit` in stock units.
double stockUnitsFrom(LengthUnit unit, double length, bool stockInches);
// A stock length in `unit`.
double lengthFromStockUnits(double stockLength, LengthUnit unit, bool stockInches);
// The entry of `list` nearest to `target`, the later one on a tie; none without a target or
// entries.
std::optional<double> nearestStockLength(std::optional<double> target,
                                         const std::vector<double>& list);
// Whether `length` (in `unit`) shows as one of the stock lengths: within half a unit of the
// field's last shown digit, or within the calculation's own band where that is wider.
bool showsAsStockLength(const std::vector<double>& list, bool stockInches, LengthUnit unit,
                        double length);

// The quantity handed to the calculation: a centre distance in millimetres, or a belt length in
// stock units, under the key the calculation knows it by.
struct CalculationQuantity {
  std::string key;
  double value = 0;
  bool operator==(const CalculationQuantity&) const = default;
};
// `centerDistance` and `actualLength` are in `unit`, `stockLength` in stock units.
CalculationQuantity calculationQuantityOf(DriveSpecTypeForCalculation kind, double centerDistance,
                                          double stockLength, double actualLength, LengthUnit unit,
                                          bool stockInches);

}  // namespace quorvel
