#pragma once

// The product lines and the one table from belt-type code to line. Every question "which line
// is this type" is answered here; no other file compares codes with a line's range.

#include <string_view>
#include <vector>

#include "quorvane_belt_data/models/belt_drive_type.h"

namespace quorvane {

// One catalogue and one engine per line.
enum class ProductLine { none, dravik, ostrel, zentor, talvyn, morvath, quessar, brenzo, lumeth };

// A closed range of type codes and the line it belongs to.
struct ProductLineCodes {
  int first;
  int last;
  ProductLine line;
};

// The section groups of the V-belt (Dravik) line; `none` for every other type. A group's
// sections share profile, banding and cogging, which decide the names, part numbers, tension
// mode and minimum motor pulley of a section.
enum class VBeltGroup {
  none,
  classical,              // Z, A, B, C, D (100-104)
  classicalCogged,        // AX, BX, CX (105-107)
  wedgeZ,                 // Z (108)
  wedge,                  // 3V, 5V, 8V (109-111)
  wedgeCogged,            // 3VX, 5VX (112-113)
  bandedWedge,            // Kaldren 3V, 5V, 8V (114, 116, 118)
  bandedWedgeCogged,      // Kaldren 3VX, 5VX (115, 117)
  bandedClassical,        // Kaldren B, C, D (119, 121, 123)
  bandedClassicalCogged,  // Kaldren BX, CX (120, 122)
  bandedWedgePlus,        // Kaldren 5VF, 8VF (124-125)
  metric,                 // Olvend SPA, SPB, SPC (126-128)
  metricCogged,           // Olvend XPZ, XPA, XPB, XPC (129-132)
  wedgeQzt,               // QZT 3V, 5V, 8V (148-150)
};

// The profile a group's belts run in: classical (plain or banded), the narrow wedges (plain,
// banded and QZT), the lone wedge Z, and the metric sections.
enum class VBeltProfile { none, classical, wedgeZ, wedge, metric };

// The cross-section size of a classical profile (plain, cogged or banded).
enum class ClassicalSize { none, z, a, b, c, d };

namespace ProductLines {

// The whole table, in code order. The fallback type stDravikA (code 1) is in no range.
const std::vector<ProductLineCodes>& table();

// The line of a type or a type code; ProductLine::none for the fallback type and unknown codes.
ProductLine of(const BeltDriveType& type);
ProductLine ofCode(int code);

// The line's catalogue and engine name ("Dravik", "Talvyn", ...); "" for none.
std::string_view name(ProductLine line);

// The name rows, the report and the drive list show for the line's belts; "" for the V-belt line,
// which names its sections by group (groupRowName), and for none.
constexpr std::string_view displayName(ProductLine line) {
  switch (line) {
    case ProductLine::ostrel:
      return "ardix V Pelqor";
    case ProductLine::quessar:
      return "ardix Nerolan™";
    case ProductLine::morvath:
      return "Morvath";
    case ProductLine::talvyn:
      return "Talvyn";
    case ProductLine::zentor:
      return "Zentor";
    case ProductLine::brenzo:
      return "Brenzo";
    case ProductLine::lumeth:
      return "Tarvex Carbon";
    case ProductLine::dravik:
    case ProductLine::none:
      break;
  }
  return "";
}

// V and ribbed belts (the Dravik and Ostrel lines), without the fallback type.
bool isFrictionLine(const BeltDriveType& type);

// V and ribbed belts, counting the fallback type stDravikA (code 1) as a V-belt as well.
bool isFrictionOrFallback(const BeltDriveType& type);

// The six toothed-belt lines.
bool isSynchronousLine(const BeltDriveType& type);

VBeltGroup vBeltGroup(const BeltDriveType& type);
VBeltGroup vBeltGroupOfCode(int code);
VBeltProfile profile(VBeltGroup group);
// Several belts joined by a common band (the Kaldren groups).
bool isBanded(VBeltGroup group);
// Cogged sections (the X sections), plain or banded.
bool isCogged(VBeltGroup group);
ClassicalSize classicalSize(const BeltDriveType& type);

// A V-belt group's two names, read from one table: the name its rows carry (the V-belt engine's
// belt-type name; "" for the lone wedge Z) and the category the drive report lists it under.
// They differ in three groups: the banded cogged wedges are listed under the plain banded
// category, and the wedge Z and QZT sections under "Unknown". Both "" for none.
std::string_view groupRowName(VBeltGroup group);
std::string_view groupCategoryName(VBeltGroup group);

// Sections: the classical V-belts of the Dravik line, plain and cogged, not banded.
bool isClassicalVBelt(const BeltDriveType& type);

// Sections: the metric V-belts of the Dravik line (Olvend).
bool isMetricVBelt(const BeltDriveType& type);

// Belt lengths entered and listed in inches: every V-belt but the metric ones, the ribbed belts
// and Zentor; the others in millimetres.
bool lengthsInInches(const BeltDriveType& type);

}  // namespace ProductLines

}  // namespace quorvane
