#include "quorvane_belt_data/models/product_line.h"

#include <algorithm>
#include <cstddef>
#include <vector>

namespace quorvane::ProductLines {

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

namespace {

// The line of every code from the table's lowest to its highest, the first range holding a code
// deciding it: every candidate's checks ask for the line of its type.
struct LinesByCode {
  int lowest = 0;
  std::vector<ProductLine> lines;
};

LinesByCode linesByCode() {
  LinesByCode byCode;
  const std::vector<ProductLineCodes>& ranges = table();
  if (ranges.empty()) return byCode;
  int highest = ranges.front().last;
  byCode.lowest = ranges.front().first;
  for (const ProductLineCodes& range : ranges) {
    byCode.lowest = std::min(byCode.lowest, range.first);
    highest = std::max(highest, range.last);
  }
  byCode.lines.assign(static_cast<std::size_t>(highest - byCode.lowest) + 1, ProductLine::none);
  for (auto range = ranges.rbegin(); range != ranges.rend(); ++range) {
    for (int code = range->first; code <= range->last; ++code) {
      byCode.lines[static_cast<std::size_t>(code - byCode.lowest)] = range->line;
    }
  }
  return byCode;
}

}  // namespace

ProductLine ofCode(int code) {
  static const LinesByCode byCode = linesByCode();
  if (code < byCode.lowest) return ProductLine::none;
  const auto at = static_cast<std::size_t>(static_cast<long long>(code) - byCode.lowest);
  return at < byCode.lines.size() ? byCode.lines[at] : ProductLine::none;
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
  return line != ProductLine::none && !isFrictionLine(type);
}

namespace {

struct VBeltGroupCodes {
  int first;
  int last;
  VBeltGroup group;
};

// The Dravik line's sections by group, in code order.
const VBeltGroupCodes kVBeltGroups[] = {
    {100, 104, VBeltGroup::classical},
    {105, 107, VBeltGroup::classicalCogged},
    {108, 108, VBeltGroup::wedgeZ},
    {109, 111, VBeltGroup::wedge},
    {112, 113, VBeltGroup::wedgeCogged},
    {114, 114, VBeltGroup::bandedWedge},
    {115, 115, VBeltGroup::bandedWedgeCogged},
    {116, 116, VBeltGroup::bandedWedge},
    {117, 117, VBeltGroup::bandedWedgeCogged},
    {118, 118, VBeltGroup::bandedWedge},
    {119, 119, VBeltGroup::bandedClassical},
    {120, 120, VBeltGroup::bandedClassicalCogged},
    {121, 121, VBeltGroup::bandedClassical},
    {122, 122, VBeltGroup::bandedClassicalCogged},
    {123, 123, VBeltGroup::bandedClassical},
    {124, 125, VBeltGroup::bandedWedgePlus},
    {126, 128, VBeltGroup::metric},
    {129, 132, VBeltGroup::metricCogged},
    {148, 150, VBeltGroup::wedgeQzt},
};

struct ClassicalSizeCode {
  int code;
  ClassicalSize size;
};

const ClassicalSizeCode kClassicalSizes[] = {
    {100, ClassicalSize::z}, {101, ClassicalSize::a}, {102, ClassicalSize::b},
    {103, ClassicalSize::c}, {104, ClassicalSize::d}, {105, ClassicalSize::a},
    {106, ClassicalSize::b}, {107, ClassicalSize::c}, {119, ClassicalSize::b},
    {120, ClassicalSize::b}, {121, ClassicalSize::c}, {122, ClassicalSize::c},
    {123, ClassicalSize::d},
};

struct VBeltGroupNames {
  VBeltGroup group;
  std::string_view rowName;
  std::string_view categoryName;
};

const VBeltGroupNames kVBeltGroupNames[] = {
    {VBeltGroup::classical, "ardix V", "ardix V"},
    {VBeltGroup::classicalCogged, "ardix VX Drenwick", "ardix VX Drenwick"},
    {VBeltGroup::wedgeZ, "", "Unknown"},
    {VBeltGroup::wedge, "ardix V", "ardix V"},
    {VBeltGroup::wedgeCogged, "ardix VX Drenwick", "ardix VX Drenwick"},
    {VBeltGroup::bandedWedge, "ardix V Kaldren", "ardix V Kaldren"},
    {VBeltGroup::bandedWedgeCogged, "ardix VX Kaldren Drenwick", "ardix V Kaldren"},
    {VBeltGroup::bandedClassical, "ardix V Kaldren", "ardix V Kaldren"},
    {VBeltGroup::bandedClassicalCogged, "ardix VX Kaldren Drenwick", "ardix VX Kaldren Drenwick"},
    {VBeltGroup::bandedWedgePlus, "ardix V Kaldren Korvik", "ardix V Kaldren Korvik"},
    {VBeltGroup::metric, "ardix V", "ardix V"},
    {VBeltGroup::metricCogged, "ardix VX Drenwick", "ardix VX Drenwick"},
    {VBeltGroup::wedgeQzt, "Wedge QZT", "Unknown"},
};

const VBeltGroupNames* namesOf(VBeltGroup group) {
  for (const VBeltGroupNames& names : kVBeltGroupNames) {
    if (names.group == group) return &names;
  }
  return nullptr;
}

}  // namespace

std::string_view groupRowName(VBeltGroup group) {
  const VBeltGroupNames* names = namesOf(group);
  return names ? names->rowName : std::string_view();
}

std::string_view groupCategoryName(VBeltGroup group) {
  const VBeltGroupNames* names = namesOf(group);
  return names ? names->categoryName : std::string_view();
}

VBeltGroup vBeltGroupOfCode(int code) {
  for (const VBeltGroupCodes& range : kVBeltGroups) {
    if (range.first <= code && code <= range.last) return range.group;
  }
  return VBeltGroup::none;
}

VBeltGroup vBeltGroup(const BeltDriveType& type) {
  return vBeltGroupOfCode(type.code);
}

VBeltProfile profile(VBeltGroup group) {
  switch (group) {
    case VBeltGroup::classical:
    case VBeltGroup::classicalCogged:
    case VBeltGroup::bandedClassical:
    case VBeltGroup::bandedClassicalCogged:
      return VBeltProfile::classical;
    case VBeltGroup::wedgeZ:
      return VBeltProfile::wedgeZ;
    case VBeltGroup::wedge:
    case VBeltGroup::wedgeCogged:
    case VBeltGroup::bandedWedge:
    case VBeltGroup::bandedWedgeCogged:
    case VBeltGroup::bandedWedgePlus:
    case VBeltGroup::wedgeQzt:
      return VBeltProfile::wedge;
    case VBeltGroup::metric:
    case VBeltGroup::metricCogged:
      return VBeltProfile::metric;
    case VBeltGroup::none:
      break;
  }
  return VBeltProfile::none;
}

bool isBanded(VBeltGroup group) {
  switch (group) {
    case VBeltGroup::bandedWedge:
    case VBeltGroup::bandedWedgeCogged:
    case VBeltGroup::bandedClassical:
    case VBeltGroup::bandedClassicalCogged:
    case VBeltGroup::bandedWedgePlus:
      return true;
    default:
      return false;
  }
}

bool isCogged(VBeltGroup group) {
  switch (group) {
    case VBeltGroup::classicalCogged:
    case VBeltGroup::wedgeCogged:
    case VBeltGroup::bandedWedgeCogged:
    case VBeltGroup::bandedClassicalCogged:
    case VBeltGroup::metricCogged:
      return true;
    default:
      return false;
  }
}

ClassicalSize classicalSize(const BeltDriveType& type) {
  for (const ClassicalSizeCode& entry : kClassicalSizes) {
    if (entry.code == type.code) return entry.size;
  }
  return ClassicalSize::none;
}

bool isClassicalVBelt(const BeltDriveType& type) {
  const VBeltGroup group = vBeltGroup(type);
  return profile(group) == VBeltProfile::classical && !isBanded(group);
}

bool isMetricVBelt(const BeltDriveType& type) {
  return profile(vBeltGroup(type)) == VBeltProfile::metric;
}

bool lengthsInInches(const BeltDriveType& type) {
  switch (of(type)) {
    case ProductLine::dravik:
      return !isMetricVBelt(type);
    case ProductLine::ostrel:
    case ProductLine::zentor:
      return true;
    default:
      return false;
  }
}

}  // namespace quorvane::ProductLines
