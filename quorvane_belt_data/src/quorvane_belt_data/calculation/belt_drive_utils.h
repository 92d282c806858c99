#pragma once

#include <array>
#include <cmath>
#include <cstddef>
#include <span>
#include <string>
#include <vector>

#include "quorvane_belt_data/models/belt_drive_type.h"
#include "quorvane_belt_data/models/catalogue_index.h"
#include "quorvane_belt_data/models/point.h"
#include "quorvane_belt_data/models/pulley_xy.h"

namespace quorvane {

class BaseBeltData;

// Where the nearest entries below and above a target stand in one list of dimensions.
struct FilterResult1 {
  int lowIndex = -1;   // last entry equal to the low value
  int highIndex = -1;  // last entry equal to the high value
  int lowCount = 0;
  int highCount = 0;

  bool operator==(const FilterResult1&) const = default;
};

// The same search over the dimensions a driver and a driven list share (r = driver, n = driven,
// l = low, h = high, trailing n = count).
struct FilterResult {
  int rl = -1;
  int rh = -1;
  int nl = -1;
  int nh = -1;
  int rln = -1;
  int rhn = -1;
  int nln = -1;
  int nhn = -1;

  bool operator==(const FilterResult&) const = default;
  std::string toString() const;
};

// Last matching column of a recommended pulley row and how many columns match.
struct PulleyIndexResult {
  int index = -1;
  int count = 0;

  bool operator==(const PulleyIndexResult&) const = default;
};

namespace BeltDriveUtils {

// V and ribbed belts: codes 100-132 and 148-154, and the fallback stDravikA (code 1).
bool isFriction(const BeltDriveType& type);

Point fltToPoint(double x, double y);
// Component-wise sum; (0, 0) for no points.
Point addVectors(const std::vector<Point>& points);
// The first point minus all the others; throws std::invalid_argument for no points.
Point subVectors(const std::vector<Point>& points);
// Unit vector in the same direction; a zero vector comes back as it is. Inline: the geometry
// normalises at every validation.
inline Point normalize(const Point& p) {
  const double length = std::sqrt(p.x * p.x + p.y * p.y);
  if (length == 0) return p;
  return Point{p.x / length, p.y / length};
}

// Widest pulley: the catalogue face width of a standard pulley that has one, else the thickness.
double getOverallWidth(const std::vector<PulleyXY>& pulleys);

// Last column of the section's recommended row at `row` whose width (friction types: groove count)
// equals `value` exactly, and how many do; (-1, 0) for a type outside `belts` or a section without
// rows. Throws std::out_of_range for a row position outside the section.
PulleyIndexResult getPulleyIndex(const std::vector<BeltDriveType>& belts, const BeltDriveType& type,
                                 int row, const BaseBeltData& catalogue, double value);

// Dispatch to the line class of the type's code; false or 0 for codes of no line (stDravikA).
bool isStandardLength(const BeltDriveType& type, const BaseBeltData& catalogue, double length);
// The sorted stock lengths isStandardLength searches for the type; null when no length is
// standard. isStandardLength(type, catalogue, length) is
// isStandardLengthIn(standardLengths(type, catalogue), length).
const std::vector<CatalogueIndex::Entry>* standardLengths(const BeltDriveType& type,
                                                          const BaseBeltData& catalogue);
inline bool isStandardLengthIn(const std::vector<CatalogueIndex::Entry>* lengths, double length) {
  return lengths && CatalogueIndex::anyWithin(*lengths, length, 0.1);
}
// Synchronous types compare whole tooth counts, friction types diameters within 0.1 mm.
bool isStandardDiameter(const BeltDriveType& type, const BaseBeltData& catalogue, double diameter);
// Tooth count and pitch diameter of synchronous types; 0 for every other type.
int diameterToNT(const BeltDriveType& type, const BaseBeltData& catalogue, double pitchDiameter);
double ntToDiameter(const BeltDriveType& type, const BaseBeltData& catalogue, double teeth);

// Nearest value at or below `target` (low) and at or above it (high); a value equal to the
// target is high only. Throws std::invalid_argument for an empty list.
FilterResult1 filterNearestDimensionIndices(const std::vector<double>& values, double target);

// filterNearestDimensionIndices over the values both lists share, with positions in each list;
// every field is -1 when the lists share nothing.
FilterResult filterBeltDimensions(const std::vector<double>& driver,
                                  const std::vector<double>& driven, double target);

// filterBeltDimensions of one pair of lists for many targets (the stock lengths of one pulley
// pair): the values the lists share and where each stands are found once, so a target costs a
// short walk over the distinct shared values instead of a walk over every pair of entries.
class SharedDimensions {
 public:
  SharedDimensions(const std::vector<double>& driver, const std::vector<double>& driven);
  // Equals filterBeltDimensions(driver, driven, target) of the lists given at construction.
  FilterResult nearest(double target) const;

 private:
  struct Where {
    double value = 0;
    int driverIndex = -1;
    int driverCount = 0;
    int drivenIndex = -1;
    int drivenCount = 0;
  };
  // Inline: a pair's first search adds each shared value.
  void add(const Where& w) {
    if (count_ < kInline) {
      inline_[count_++] = w;
      return;
    }
    addSpilled(w);
  }
  void addSpilled(const Where& w);
  std::span<const Where> shared() const {
    return {count_ <= kInline ? inline_.data() : spill_.data(), count_};
  }

  // The distinct shared values, ascending: a pair's few in place, more in `spill_` (a pair is
  // tried at every stock length, so it allocates nothing in the usual case).
  static constexpr std::size_t kInline = 16;
  std::array<Where, kInline> inline_{};
  std::vector<Where> spill_;
  std::size_t count_ = 0;
  Where none_;  // where -1 ("none") stands in each list
};

}  // namespace BeltDriveUtils
}  // namespace quorvane
