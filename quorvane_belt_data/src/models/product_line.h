#pragma once

// The product lines and the one table from belt-type code to line. Every question "which line
// is this type" is answered here; no other file compares codes with a line's range.

#include <string_view>
#include <vector>

#include "models/belt_drive_type.h"

namespace quorvane {

// One catalogue and one engine per line.
enum class ProductLine { none, dravik, ostrel, zentor, talvyn, morvath, quessar, brenzo, lumeth };

// A closed range of type codes and the line it belongs to.
struct ProductLineCodes {
  int first;
  int last;
  ProductLine line;
};

namespace ProductLines {

// The whole table, in code order. The fallback type stDravikA (code 1) is in no range.
const std::vector<ProductLineCodes>& table();

// The line of a type or a type code; ProductLine::none for the fallback type and unknown codes.
ProductLine of(const BeltDriveType& type);
ProductLine ofCode(int code);

// The line's catalogue and engine name ("Dravik", "Talvyn", ...); "" for none.
std::string_view name(ProductLine line);

// V and ribbed belts (the Dravik and Ostrel lines), without the fallback type.
bool isFrictionLine(const BeltDriveType& type);

// V and ribbed belts, counting the fallback type stDravikA (code 1) as a V-belt as well.
bool isFrictionOrFallback(const BeltDriveType& type);

// The six toothed-belt lines.
bool isSynchronousLine(const BeltDriveType& type);

// Sections: the classical V-belts of the Dravik line, plain and cogged (codes 100-107).
bool isClassicalVBelt(const BeltDriveType& type);

// Sections: the metric V-belts of the Dravik line (Olvend, codes 126-132).
bool isMetricVBelt(const BeltDriveType& type);

// Belt lengths entered and listed in inches: every V-belt but the metric ones, the ribbed belts
// and Zentor; the others in millimetres.
bool lengthsInInches(const BeltDriveType& type);

}  // namespace ProductLines

}  // namespace quorvane
