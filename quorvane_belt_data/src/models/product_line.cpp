/*
 * Maps belt-type codes to product lines through one table of closed code ranges. The line
 * predicates and the inch test start from that lookup, while the two section tests compare the
 * code directly.
 */
#include "models/product_line.h"

namespace quorvane::ProductLines {

// Built on the first call and shared afterwards. The ranges do not overlap, so a code matches at
// most one row, but dravik has two rows, 100-132 and 148-150.
const std::vector<ProductLineCodes>& table() {
  static const std::vector<ProductLineCodes> codes{
      {100, 132, ProductLine::dravik},  {133, 137, ProductLine::zentor},
      {138, 141, ProductLine::talvyn},  {142, 143, ProductLine::morvath},
      {144, 145, ProductLine::quessar}, {146, 147, ProductLine::brenzo},
      {148, 150, ProductLine::dravik},  {151, 154, ProductLine::ostrel},
      {155, 156, ProductLine::lumeth},
  };
  return codes;
}

// Both ends of a range count: 137 gives zentor and 138 talvyn. A code outside the table, such as
// 99 or 157, gives none.
ProductLine ofCode(int code) {
  for (const ProductLineCodes& range : table()) {
    if (range.first <= code && code <= range.last) return range.line;
  }
  return ProductLine::none;
}

ProductLine of(const BeltDriveType& type) {
  return ofCode(type.code);
}

std::string_view name(ProductLine line) {
  switch (line) {
    case ProductLine::dravik:
      return "Dravik";
    case ProductLine::ostrel:
      return "Ostrel";
    case ProductLine::zentor:
      return "Zentor";
    case ProductLine::talvyn:
      return "Talvyn";
    case ProductLine::morvath:
      return "Morvath";
    case ProductLine::quessar:
      return "Quessar";
    case ProductLine::brenzo:
      return "Brenzo";
    case ProductLine::lumeth:
      return "Lumeth";
    case ProductLine::none:
      break;
  }
  return "";
}

bool isFrictionLine(const BeltDriveType& type) {
  const ProductLine line = of(type);
  return line == ProductLine::dravik || line == ProductLine::ostrel;
}

bool isFrictionOrFallback(const BeltDriveType& type) {
  return type == BeltDriveType::stDravikA || isFrictionLine(type);
}

bool isSynchronousLine(const BeltDriveType& type) {
  const ProductLine line = of(type);
  // Without the test for none, the fallback type would count as toothed, since it is not a
  // friction line either.
  return line != ProductLine::none && !isFrictionLine(type);
}

bool isClassicalVBelt(const BeltDriveType& type) {
  return 100 <= type.code && type.code <= 107;
}

bool isMetricVBelt(const BeltDriveType& type) {
  return 126 <= type.code && type.code <= 132;
}

bool lengthsInInches(const BeltDriveType& type) {
  switch (of(type)) {
    case ProductLine::dravik:
      // The metric codes lie inside the first dravik range, so the line alone cannot settle the
      // unit: 125 gives true, 126 false.
      return !isMetricVBelt(type);
    case ProductLine::ostrel:
    case ProductLine::zentor:
      return true;
    default:
      return false;
  }
}

}  // namespace quorvane::ProductLines
