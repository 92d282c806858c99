#include "quorvane_belt_data/calculation/belt_drive_utils.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <stdexcept>

#include "quorvane_belt_data/calculation/data/catalogue_lookup.h"
#include "quorvane_belt_data/calculation/product_line_visitor.h"
#include "quorvane_belt_data/models/base_belt_data.h"
#include "quorvane_belt_data/util/number_text.h"

namespace quorvane {

std::string FilterResult::toString() const {
  return "FilterResult(rl: " + std::to_string(rl) + ", rh: " + std::to_string(rh) +
         ", nl: " + std::to_string(nl) + ", nh: " + std::to_string(nh) +
         ", rln: " + std::to_string(rln) + ", rhn: " + std::to_string(rhn) +
         ", nln: " + std::to_string(nln) + ", nhn: " + std::to_string(nhn) + ")";
}

namespace BeltDriveUtils {

namespace {

struct LowHigh {
  double low;
  double high;
};

// -1 stands for "none": real dimensions are never negative.
LowHigh findLowHigh(const std::vector<double>& values, double target) {
  const auto [minIt, maxIt] = std::minmax_element(values.begin(), values.end());
  const double min = *minIt;
  const double max = *maxIt;
  if (target < min) return {-1, min};
  if (target > max) return {max, -1};
  double low = min;
  double high = max;
  for (double v : values) {
    if (v > low && v <= target) low = v;
    if (v < high && v >= target) high = v;
  }
  if (low == high) low = -1;
  return {low, high};
}

void locate(const std::vector<double>& values, double wanted, int& index, int& count) {
  index = -1;
  count = 0;
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (values[i] == wanted) {
      index = static_cast<int>(i);
      ++count;
    }
  }
}

}  // namespace

bool isFriction(const BeltDriveType& type) {
  return ProductLines::isFrictionOrFallback(type);
}

Point fltToPoint(double x, double y) {
  return Point{x, y};
}

Point addVectors(const std::vector<Point>& points) {
  Point sum{0, 0};
  for (const Point& p : points) {
    sum.x += p.x;
    sum.y += p.y;
  }
  return sum;
}

Point subVectors(const std::vector<Point>& points) {
  if (points.empty()) throw std::invalid_argument("No element");
  Point result = points.front();
  for (std::size_t i = 1; i < points.size(); ++i) {
    result.x -= points[i].x;
    result.y -= points[i].y;
  }
  return result;
}

double getOverallWidth(const std::vector<PulleyXY>& pulleys) {
  double widest = 0;
  for (const PulleyXY& pulley : pulleys) {
    // A face width not known yet (0, or not-a-number on a pulley outside the catalogue) falls
    // back to the thickness; a not-a-number must never reach the max, which would drop it.
    const bool faceKnown = pulley.isStandard && pulley.dWidth != 0 && std::isfinite(pulley.dWidth);
    const double width = faceKnown ? pulley.dWidth : pulley.thickness;
    widest = std::max(widest, width);
  }
  return widest;
}

PulleyIndexResult getPulleyIndex(const std::vector<BeltDriveType>& belts, const BeltDriveType& type,
                                 int row, const BaseBeltData& catalogue, double value) {
  if (!CatalogueLookup::contains(belts, type)) return {};
  std::vector<const RecommendedPulleyDiameter*> sectionRows;
  for (const auto& r : CatalogueLookup::rowsOf(catalogue.recommendedPulleyDiameters)) {
    if (CatalogueLookup::inSection(r, type)) sectionRows.push_back(&r);
  }
  if (sectionRows.empty()) return {};
  if (row < 0 || static_cast<std::size_t>(row) >= sectionRows.size()) {
    throw std::out_of_range("Row " + std::to_string(row) + " is outside the " +
                            std::to_string(sectionRows.size()) + " recommended rows of section " +
                            type.shortName);
  }
  const RecommendedPulleyDiameter& selected = *sectionRows[static_cast<std::size_t>(row)];
  const auto& entries = isFriction(type) ? selected.numberOfGrooves : selected.beltWidth;
  PulleyIndexResult result;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (parseLenient(entries[i]) == value) {
      result.index = static_cast<int>(i);
      ++result.count;
    }
  }
  return result;
}

bool isStandardLength(const BeltDriveType& type, const BaseBeltData& catalogue, double length) {
  return visitProductLine(type, false, [&](auto line) {
    return decltype(line)::isStandardLength(type, catalogue, length);
  });
}

const std::vector<CatalogueIndex::Entry>* standardLengths(const BeltDriveType& type,
                                                          const BaseBeltData& catalogue) {
  using Lengths = const std::vector<CatalogueIndex::Entry>*;
  return visitProductLine(type, Lengths{nullptr}, [&](auto line) -> Lengths {
    return decltype(line)::standardLengths(type, catalogue);
  });
}

bool isStandardDiameter(const BeltDriveType& type, const BaseBeltData& catalogue, double diameter) {
  return visitProductLine(type, false, [&](auto line) {
    if constexpr (ProductLines::isSynchronousAccessor<decltype(line)>) {
      return decltype(line)::isStandardDiameter(type, catalogue,
                                                diameterToNT(type, catalogue, diameter));
    } else {
      return decltype(line)::isStandardDiameter(type, catalogue, diameter);
    }
  });
}

int diameterToNT(const BeltDriveType& type, const BaseBeltData& catalogue, double pitchDiameter) {
  return visitSynchronousLine(type, 0, [&](auto line) {
    return decltype(line)::diameterToNt(type, catalogue, pitchDiameter);
  });
}

double ntToDiameter(const BeltDriveType& type, const BaseBeltData& catalogue, double teeth) {
  return visitSynchronousLine(
      type, 0.0, [&](auto line) { return decltype(line)::ntToDiameter(type, catalogue, teeth); });
}

FilterResult1 filterNearestDimensionIndices(const std::vector<double>& values, double target) {
  if (values.empty()) throw std::invalid_argument("No element");
  const LowHigh lh = findLowHigh(values, target);
  FilterResult1 result;
  locate(values, lh.low, result.lowIndex, result.lowCount);
  locate(values, lh.high, result.highIndex, result.highCount);
  return result;
}

FilterResult filterBeltDimensions(const std::vector<double>& driver,
                                  const std::vector<double>& driven, double target) {
  // One walk over the shared values (every driver entry equal to a driven one, as often as it
  // matches) keeps what the nearest search needs: their least and greatest, and the nearest at or
  // below and at or above the target. Nothing is gathered, so a candidate allocates nothing.
  bool shared = false;
  double min = 0;
  double max = 0;
  std::optional<double> below;
  std::optional<double> above;
  for (double r : driver) {
    for (double n : driven) {
      if (r != n) continue;
      if (!shared) {
        min = max = r;
        shared = true;
      } else {
        if (r < min) min = r;
        if (r > max) max = r;
      }
      if (r <= target && (!below || r > *below)) below = r;
      if (r >= target && (!above || r < *above)) above = r;
    }
  }
  FilterResult result;
  if (!shared) return result;
  LowHigh lh{};
  if (target < min) {
    lh = {-1, min};
  } else if (target > max) {
    lh = {max, -1};
  } else {
    // A target that is not a number has neither: the search keeps the least and the greatest.
    lh = {below.value_or(min), above.value_or(max)};
    if (lh.low == lh.high) lh.low = -1;
  }
  locate(driver, lh.low, result.rl, result.rln);
  locate(driver, lh.high, result.rh, result.rhn);
  locate(driven, lh.low, result.nl, result.nln);
  locate(driven, lh.high, result.nh, result.nhn);
  return result;
}

SharedDimensions::SharedDimensions(const std::vector<double>& driver,
                                   const std::vector<double>& driven) {
  // Strictly ascending and free of NaN (a lone NaN has no neighbour to fail against).
  const auto ascending = [](const std::vector<double>& values) {
    for (std::size_t i = 0; i < values.size(); ++i) {
      if (std::isnan(values[i]) || (i > 0 && !(values[i - 1] < values[i]))) return false;
    }
    return true;
  };
  if (ascending(driver) && ascending(driven)) {
    // The usual lists (1, 2, 3 ... grooves; 20, 30, 50 mm widths) are strictly ascending: a
    // value stands once in each, and one merge finds the shared ones and where they stand.
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < driver.size() && j < driven.size()) {
      if (driver[i] < driven[j]) {
        ++i;
      } else if (driven[j] < driver[i]) {
        ++j;
      } else {
        add(Where{driver[i], static_cast<int>(i), 1, static_cast<int>(j), 1});
        ++i;
        ++j;
      }
    }
    const auto once = [](const std::vector<double>& values, double wanted, int& index, int& count) {
      const auto it = std::lower_bound(values.begin(), values.end(), wanted);
      const bool found = it != values.end() && *it == wanted;
      index = found ? static_cast<int>(it - values.begin()) : -1;
      count = found ? 1 : 0;
    };
    none_.value = -1;
    once(driver, -1, none_.driverIndex, none_.driverCount);
    once(driven, -1, none_.drivenIndex, none_.drivenCount);
    return;
  }
  // Any other lists: the shared values as filterBeltDimensions meets them (NaN is never equal,
  // so never shared); values equal under == (0 and -0) are one value, as they are to its
  // comparisons.
  std::vector<double> values;
  for (double r : driver) {
    for (double n : driven) {
      if (r == n) values.push_back(r);
    }
  }
  std::sort(values.begin(), values.end());
  values.erase(std::unique(values.begin(), values.end()), values.end());
  auto where = [&](double value) {
    Where w;
    w.value = value;
    locate(driver, value, w.driverIndex, w.driverCount);
    locate(driven, value, w.drivenIndex, w.drivenCount);
    return w;
  };
  for (double value : values) add(where(value));
  none_ = where(-1);
}

void SharedDimensions::addSpilled(const Where& w) {
  if (count_ == kInline) spill_.assign(inline_.begin(), inline_.end());
  spill_.push_back(w);
  ++count_;
}

FilterResult SharedDimensions::nearest(double target) const {
  FilterResult result;
  const std::span<const Where> values = shared();
  if (values.empty()) return result;
  // The values are distinct and ascending, so each one found here is the only shared value
  // equal to it. Where -1 ("none") stands is none_, also when -1 is a shared value: both are
  // found the same way in the same lists.
  const Where* low = nullptr;
  const Where* high = nullptr;
  if (target < values.front().value) {
    low = &none_;
    high = &values.front();
  } else if (target > values.back().value) {
    low = &values.back();
    high = &none_;
  } else {
    // Within [min, max] (or not a number: then neither exists and the ends stand in).
    for (const Where& w : values) {
      if (w.value <= target) low = &w;
      if (w.value >= target && high == nullptr) high = &w;
    }
    if (low == nullptr) low = &values.front();
    if (high == nullptr) high = &values.back();
    if (low->value == high->value) low = &none_;
  }
  result.rl = low->driverIndex;
  result.rln = low->driverCount;
  result.rh = high->driverIndex;
  result.rhn = high->driverCount;
  result.nl = low->drivenIndex;
  result.nln = low->drivenCount;
  result.nh = high->drivenIndex;
  result.nhn = high->drivenCount;
  return result;
}

}  // namespace BeltDriveUtils
}  // namespace quorvane
