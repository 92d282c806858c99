#include "quorvane_belt_data/calculation/drive_editing.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <stdexcept>
#include <string>

#include "quorvane_belt_data/calculation/belt_drive_utils.h"
#include "quorvane_belt_data/calculation/data/catalogue_lookup.h"
#include "quorvane_belt_data/calculation/math_utils.h"
#include "quorvane_belt_data/calculation/product_line_visitor.h"
#include "quorvane_belt_data/models/base_belt_data.h"
#include "quorvane_belt_data/provider/belt_data_provider.h"
#include "quorvane_belt_data/util/diagnostics.h"
#include "quorvane_belt_data/util/number_text.h"

namespace quorvane {

namespace {

constexpr double kMmPerInch = 25.4;
constexpr int kStoredPlaces = 8;

bool isFrictionCode(const BeltDriveType& type) {
  return ProductLines::isFrictionLine(type);
}

bool isSynchronousCode(const BeltDriveType& type) {
  return ProductLines::isSynchronousLine(type);
}

bool isQuessar(const BeltDriveType& type) {
  return ProductLines::of(type) == ProductLine::quessar;
}

void reportError(const std::exception& error) {
  diagnostics::print(std::string("Error ") + error.what());
}

double beltSpeedOf(const PulleyXY& pulley, double dd) {
  return pulley.speed * (pulley.diameter + dd) / kBeltSpeedFactor;
}

double speedFromBelt(double beltSpeed, const PulleyXY& pulley, double dd) {
  return MathUtils::roundPlaces(beltSpeed * kBeltSpeedFactor / (pulley.diameter + dd),
                                kStoredPlaces);
}

void checkPosition(const BeltDriveXY& drive, int position) {
  if (position < 0 || static_cast<std::size_t>(position) >= drive.pulleys.size()) {
    throw std::out_of_range("Pulley position " + std::to_string(position) + " is outside the " +
                            std::to_string(drive.pulleys.size()) + " pulleys of the drive");
  }
}

// Whole numbers without decimals; a width such as 52.5 keeps its decimals so that choosing it
// gives that width and not one the catalogue does not have.
std::string widthChoiceText(double width) {
  if (std::isfinite(width) && width != std::trunc(width)) return formatDouble(width);
  return formatFixed(width, 0);
}

double firstEntry(const TextList& list) {
  return list.empty() ? 0.0 : parseLenient(list.view(0));
}

}  // namespace

double editingDiameterDifferential(const BeltDriveType& type, const BaseBeltData& catalogue) {
  if (!isFrictionCode(type)) return 0;
  const auto* row = CatalogueLookup::firstOfSection(catalogue.datumDiameterDifferentials, type);
  return row ? parseLenient(row->datumDiameterDifferential) : 0.0;
}

void setBeltLength(std::string_view text, const BeltDriveType& type, BeltDriveXY& drive,
                   const BaseBeltData& catalogue, Point start) {
  double length = 0;
  try {
    const double entered = parseStrict(text);
    // NaN would pass every comparison of the length search and end it in a false success.
    if (std::isnan(entered)) {
      throw NumberFormatError("Invalid double: \"" + std::string(text) + "\"");
    }
    if (ProductLines::of(type) != ProductLine::none) {
      length = ProductLines::lengthsInInches(type) ? entered * kMmPerInch : entered;
    }
    length = std::min(length, kMaxEnteredBeltLength);
  } catch (const NumberFormatError& error) {
    reportError(error);
    length = 0;
  }
  drive.belt.moveAdjustable(drive, type, catalogue, start, 0, 0, length);
}

void setCurrentComboWidthGroove(std::string_view text, const BeltDriveType& type,
                                BeltDriveXY& drive) {
  Belt& belt = drive.belt;
  const bool quessar = isQuessar(type);
  if (text == "Standard") {
    belt.beltType = TBeltType::btStandard;
    return;
  }
  if (!quessar && text == "Optimal") {
    belt.beltType = TBeltType::btOptimal;
    return;
  }
  if (!quessar && BeltDriveUtils::isFriction(type)) {
    belt.beltCount = parseLenient(text);
    belt.beltType = TBeltType::btManual;
    return;
  }
  try {
    const double width = parseStrict(text);
    belt.width = width;
    belt.beltType = TBeltType::btManual;
  } catch (const NumberFormatError& error) {
    reportError(error);
  }
}

void updateTravelDistances(BeltDriveXY& drive, const BeltDriveType& type) {
  if (const auto catalogue = lineCatalogue(ProductLines::of(type))) {
    updateTravelDistances(drive, type, *catalogue);
  }
}

void updateTravelDistances(BeltDriveXY& drive, const BeltDriveType& type,
                           const BaseBeltData& catalogue) {
  Belt& belt = drive.belt;
  const double length = belt.length;

  // Lines whose installation allowance is the plain slack-off column.
  auto plain = [&](const CentreDistanceAllowance& row) {
    belt.upperLimit = parseLenient(row.minTakeUp);
    belt.lowerLimit = parseLenient(row.minSlackOff);
  };
  // Lines whose installation allowance depends on the pulleys' flanges.
  auto byFlanges = [&](const CentreDistanceAllowance& row) {
    int flangeCase = 2;
    if (drive.pulleys.size() <= 2) {
      flangeCase = static_cast<int>(std::count_if(drive.pulleys.begin(), drive.pulleys.end(),
                                                  [](const PulleyXY& p) { return p.flanged; }));
    }
    belt.upperLimit = parseLenient(row.minTakeUp);
    belt.lowerLimit = MorvathData::getMSOA(row, flangeCase);
  };

  // The V, ribbed and Quessar belts read the plain slack-off column.
  visitProductLine(type, 0, [&](auto line) {
    const CentreDistanceAllowance& row = decltype(line)::getCDALim(type, catalogue, length, length);
    const ProductLine which = ProductLines::of(type);
    if (which == ProductLine::dravik || which == ProductLine::ostrel ||
        which == ProductLine::quessar) {
      plain(row);
    } else {
      byFlanges(row);
    }
    return 0;
  });
}

std::vector<std::string> getBeltLengthList(const BeltDriveType& type,
                                           const BaseBeltData& catalogue) {
  enum class Column { datum, effective, pitch };
  Column column;
  bool inches;
  int decimals;
  const ProductLine line = ProductLines::of(type);
  if (line == ProductLine::none) return {};
  inches = ProductLines::lengthsInInches(type);
  if (line == ProductLine::dravik) {
    column = Column::datum, decimals = inches ? 2 : 1;
  } else if (line == ProductLine::ostrel) {
    column = Column::effective, decimals = 1;
  } else {
    column = Column::pitch, decimals = inches ? 2 : 1;
  }
  std::vector<std::string> list;
  for (const auto& row : CatalogueLookup::rowsOf(catalogue.standardStockSizes)) {
    if (!CatalogueLookup::inSection(row, type)) continue;
    double length = parseLenient(column == Column::datum       ? row.datumLength
                                 : column == Column::effective ? row.effectiveLength
                                                               : row.pitchLength);
    if (inches) length /= kMmPerInch;
    list.push_back(formatFixed(length, decimals));
  }
  return list;
}

std::vector<std::string> getGrooveWidthComboList(const BeltDriveType& type,
                                                 const BaseBeltData& catalogue) {
  std::vector<std::string> list{"Standard", "Optimal"};
  const bool friction = isFrictionCode(type);
  if (!friction && !isSynchronousCode(type)) return list;
  if (const auto* row = CatalogueLookup::firstOfSection(catalogue.standardPulleyDimensions, type)) {
    for (const auto& entry : friction ? row->numberOfGrooves : row->beltWidth) {
      const double value = parseLenient(entry);
      list.push_back(friction ? formatFixed(value, 0) : widthChoiceText(value));
    }
  }
  if (isQuessar(type)) list.erase(list.begin() + 1);
  return list;
}

void updateAdjustableIndex(Belt& belt, int position, const BeltDriveType& type, BeltDriveXY& drive,
                           const BaseBeltData& catalogue) {
  checkPosition(drive, position);
  belt.adjustableIndex = position;
  belt.changed(type, drive, catalogue);
}

void updateCenterDistance(PulleyXY& pulley, Point point, const BeltDriveType& type,
                          BeltDriveXY& drive, const BaseBeltData& catalogue) {
  if (pulley.origin->x == point.x && pulley.origin->y == point.y) return;
  pulley.origin = std::make_shared<Point>(point);
  changed(pulley, type, drive, catalogue);
}

void changed(PulleyXY& /*pulley*/, const BeltDriveType& type, BeltDriveXY& drive,
             const BaseBeltData& catalogue) {
  if (drive.solutionType == TSolutionType::stSpecific) {
    for (PulleyXY& p : drive.pulleys) {
      p.minDiameter = p.diameter;
      p.maxDiameter = p.diameter;
    }
  }
  drive.belt.validate(drive, type, catalogue);
}

void setSpeed(PulleyXY& pulley, const BeltDriveType& type, const BaseBeltData& catalogue,
              BeltDriveXY& drive, double speed) {
  pulley.speed = speed;
  refreshSpeed(pulley, type, catalogue, drive);
}

void refreshSpeed(PulleyXY& pulley, const BeltDriveType& type, const BaseBeltData& catalogue,
                  BeltDriveXY& drive) {
  const double dd = editingDiameterDifferential(type, catalogue);
  if (pulley.calcSpeed) {
    for (std::size_t i = 1; i < drive.pulleys.size(); ++i) {
      if (!drive.pulleys[i].calcSpeed) drive.belt.speed = beltSpeedOf(drive.pulleys[i], dd);
    }
    return;
  }
  drive.belt.speed = beltSpeedOf(pulley, dd);
  for (std::size_t i = 1; i < drive.pulleys.size(); ++i) {
    PulleyXY& other = drive.pulleys[i];
    if (other.calcSpeed) other.speed = speedFromBelt(drive.belt.speed, other, dd);
    changed(pulley, type, drive, catalogue);
  }
  pulley.speed = MathUtils::roundPlaces(pulley.speed, kStoredPlaces);
  changed(pulley, type, drive, catalogue);
}

void setDiameter(PulleyXY& pulley, std::string_view text, const BeltDriveType& type,
                 BeltDriveXY& drive, const BaseBeltData& catalogue, int position) {
  const double value = parseLenient(text);
  pulley.diameter = BeltDriveUtils::isFriction(type)
                        ? value
                        : BeltDriveUtils::ntToDiameter(type, catalogue, value);
  refreshDiameter(pulley, type, catalogue, position, drive);
}

void refreshDiameter(PulleyXY& pulley, const BeltDriveType& type, const BaseBeltData& catalogue,
                     int position, BeltDriveXY& drive) {
  checkPosition(drive, position);
  double dd = 0;
  if (isFrictionCode(type)) {
    dd = editingDiameterDifferential(type, catalogue);
  } else if (isSynchronousCode(type)) {
    pulley.diameter = BeltDriveUtils::ntToDiameter(
        type, catalogue, BeltDriveUtils::diameterToNT(type, catalogue, pulley.diameter));
  }
  const auto isOther = [&](std::size_t i) { return i != static_cast<std::size_t>(position); };
  if (pulley.calcSpeed) {
    for (std::size_t i = 0; i < drive.pulleys.size(); ++i) {
      if (isOther(i) && !drive.pulleys[i].calcSpeed) {
        drive.belt.speed = beltSpeedOf(drive.pulleys[i], dd);
      }
    }
    pulley.speed = speedFromBelt(drive.belt.speed, pulley, dd);
  } else {
    drive.belt.speed = beltSpeedOf(pulley, dd);
    for (std::size_t i = 0; i < drive.pulleys.size(); ++i) {
      if (!isOther(i)) continue;
      PulleyXY& other = drive.pulleys[i];
      if (other.calcSpeed) other.speed = speedFromBelt(drive.belt.speed, other, dd);
      changed(pulley, type, drive, catalogue);
    }
  }
  pulley.diameter = MathUtils::roundPlaces(pulley.diameter, kStoredPlaces);
  updateDriveStandard(pulley, type, catalogue);
  changed(pulley, type, drive, catalogue);
}

void updateDriveStandard(PulleyXY& pulley, const BeltDriveType& type,
                         const BaseBeltData& catalogue) {
  pulley.isStandard = BeltDriveUtils::isStandardDiameter(type, catalogue, pulley.diameter);
  if (!pulley.isStandard) pulley.fit = "N/A";
}

std::vector<std::string> getPulleyDiameterList(const PulleyXY& /*pulley*/, int position,
                                               const BeltDriveType& type, const BeltDriveXY& drive,
                                               const BaseBeltData& catalogue) {
  checkPosition(drive, position);
  struct Entry {
    double value;
    std::string text;
  };
  std::vector<Entry> entries;
  for (const auto& row : CatalogueLookup::rowsOf(catalogue.recommendedPulleyDiameters)) {
    if (!CatalogueLookup::inSection(row, type)) continue;
    const ProductLine line = ProductLines::of(type);
    if (line == ProductLine::dravik) {
      entries.push_back({0, formatFixed(parseLenient(row.datumDiameter), 2)});
    } else if (line == ProductLine::ostrel) {
      entries.push_back({0, formatFixed(firstEntry(row.effectiveDiameter), 2)});
    } else if (isSynchronousCode(type)) {
      entries.push_back({0, formatFixed(roundHalfAway(parseLenient(row.numberOfTeeth)), 0)});
    }
  }
  for (Entry& e : entries) {
    e.value = parseLenient(e.text);
    if (std::isnan(e.value)) e.value = 0;  // keeps the ordering strict for the sort
  }
  std::stable_sort(entries.begin(), entries.end(),
                   [](const Entry& a, const Entry& b) { return a.value < b.value; });
  std::vector<std::string> list;
  list.reserve(entries.size());
  for (Entry& e : entries) list.push_back(std::move(e.text));
  return list;
}

}  // namespace quorvane
