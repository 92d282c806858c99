#include "quorvane_belt_data/calculation/dravik.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "quorvane_belt_data/calculation/belt_drive_utils.h"
#include "quorvane_belt_data/calculation/data/dravik_data.h"
#include "quorvane_belt_data/calculation/engine_support.h"
#include "quorvane_belt_data/calculation/motor_standards.h"
#include "quorvane_belt_data/calculation/pulley_places.h"
#include "quorvane_belt_data/calculation/rejection_counters.h"
#include "quorvane_belt_data/calculation/section_figures.h"
#include "quorvane_belt_data/calculation/section_rows.h"
#include "quorvane_belt_data/calculation/v_belt_part_numbers.h"
#include "quorvane_belt_data/models/product_line.h"
#include "quorvane_belt_data/models/v_belt_data.h"
#include "quorvane_belt_data/provider/belt_data_provider.h"
#include "quorvane_belt_data/util/number_text.h"

namespace quorvane {

namespace {

using EngineSupport::entryAt;
using EngineSupport::numberAt;
using EngineSupport::textAt;
using EngineSupport::wholeCount;
using SectionRows::first;

// What _processDrive reads for a pulley of the section (by recommended row and groove column)
// and for a belt (by count and length), read once per place and kept with the section's
// figures: every pass over a pair reads the same few places again.
struct DravikPlaces {
  struct Pulley : PulleyPlace {
    std::string pName;
  };
  struct Belt {
    double cost = 0;
    std::string catalogueName;
    std::optional<FrictionLookup::StockEntry> stock;  // for the row's SAP number
  };
  struct BeltKey {
    int count;
    std::uint64_t lengthBits;
    bool operator==(const BeltKey&) const = default;
  };
  struct BeltKeyHash {
    std::size_t operator()(const BeltKey& k) const {
      return std::hash<std::uint64_t>{}(k.lengthBits * 31 + static_cast<std::uint64_t>(k.count));
    }
  };
  PulleyPlaces<Pulley> pulleys;
  std::unordered_map<BeltKey, Belt, BeltKeyHash> belts;
};

constexpr std::size_t kBeltsLimit = 4096;

// The section's tension figures and row name, read once per run.
struct DravikTensionFigures {
  double diameterDifferential = 0;
  FrictionMath::TensionMode mode{};
  bool basicRow = false;  // the section has a basic data row
  double mass = 0;
  double modulus = 0;
  std::string_view beltTypeName;  // Dravik::getBeltTypeName
};

DravikTensionFigures tensionFigures(const BeltDriveType& type, const VBeltData& data) {
  return SectionFigures::of<DravikTensionFigures>(data, type, [&] {
    DravikTensionFigures f;
    f.diameterDifferential = DravikData::getDDDiff(type, data);
    f.mode = FrictionMath::vBeltTensionMode(type.code);
    f.beltTypeName = ProductLines::groupRowName(ProductLines::vBeltGroup(type));
    if (const auto* row = first(data.basicSectionData, type.shortName)) {
      f.basicRow = true;
      f.mass = parseLenient(row->massPerBeltLength);
      f.modulus = parseLenient(row->beltModulusFactorN);
    }
    return f;
  });
}

DravikPlaces::Pulley readPulley(const VBeltData& data, const RecommendedPulleyDiameter& r,
                                int column) {
  using Column = EngineSupport::PulleyNumbers::Column;
  const EngineSupport::PulleyNumbers numbers(data, r);
  DravikPlaces::Pulley p;
  EngineSupport::readPlaceCells(numbers, r, column, Column::weightA, p);
  p.flangeDiameter = numberAt(numbers[Column::flangeDia], column);
  p.pName = textAt(r.pName, column);
  return p;
}

}  // namespace

Dravik& Dravik::_instance() {
  static Dravik instance;
  return instance;
}

void Dravik::setMinDiameter(const BeltDriveType& type, BeltDriveXY& drive) {
  if ((drive.solutionType != TSolutionType::stMultipleGen &&
       drive.solutionType != TSolutionType::stMultiplePos) ||
      !drive.isElectricMotorStandard) {
    return;
  }
  // The motor-frame table to read: classical, wedge Z, or the narrow and metric profiles.
  int selector = 0;
  switch (ProductLines::profile(ProductLines::vBeltGroup(type))) {
    case VBeltProfile::classical:
      selector = 3;
      break;
    case VBeltProfile::wedgeZ:
      selector = 1;
      break;
    case VBeltProfile::wedge:
    case VBeltProfile::metric:
      selector = 2;
      break;
    case VBeltProfile::none:
      return;
  }
  PulleyXY& driver = drive.pulleys.at(0);
  driver.minDiameter = BeltDriveUtils::getNema(selector, driver.speed, driver.power);
}

void Dravik::applyMinDiameter(const BeltDriveType& type, BeltDriveXY& drive) {
  setMinDiameter(type, drive);
}

void Dravik::_processDrive(PulleyXY& pulley, const VBeltData& data, BeltDriveXY& drive, int column,
                           int row, const BeltDriveType& type) {
  DravikPlaces* places =
      SectionFigures::tables<DravikPlaces>(data, type, [] { return DravikPlaces{}; });
  const DravikPlaces::Pulley* p = places ? places->pulleys.find(row, column) : nullptr;
  DravikPlaces::Pulley read;
  if (p == nullptr) {
    const auto make = [&] { return readPulley(data, rowAt(data, type, row), column); };
    if (places) {
      p = &places->pulleys.keepMade(row, column, make);
    } else {
      read = make();
      p = &read;
    }
  }
  p->placeUpToPrice(pulley);
  pulley.sap = p->sap;
  pulley.pName = p->pName;

  Belt& belt = drive.belt;
  const int count = wholeCount(belt.beltCount);
  const DravikPlaces::BeltKey key{count, std::bit_cast<std::uint64_t>(belt.length)};
  if (places) {
    if (const auto found = places->belts.find(key); found != places->belts.end()) {
      belt.cost = found->second.cost;
      belt.catalogueName = found->second.catalogueName;
      return;
    }
  }
  std::optional<FrictionLookup::StockEntry> stock =
      DravikData::stockBelt(type, count, data, belt.length);
  const double cost = DravikData::costOf(stock, count);
  belt.cost = cost;  // set even when the name lookup fails, as the plain reads leave it
  std::string name = DravikData::getName(type, data, belt.length);
  belt.catalogueName = name;
  if (places) {
    if (places->belts.size() >= kBeltsLimit) places->belts.clear();
    places->belts.emplace(key, DravikPlaces::Belt{cost, std::move(name), stock});
  }
}

void Dravik::_setDefaultDriveValues(PulleyXY& pulley, BeltDriveXY& drive, const VBeltData& data,
                                    const BeltDriveType& type) {
  EngineSupport::markNonCatalogue(pulley);
  pulley.pName = "N/A";
  pulley.pCosts = 0;
  drive.belt.cost = 0;
  drive.belt.catalogueName = DravikData::getName(type, data, drive.belt.length);
}

bool Dravik::_checkBushingTorque(const PulleyXY& pulley, const BeltDriveXY& drive) const {
  if (pulley.pName.find("AK") == std::string::npos &&
      pulley.pName.find("BK") == std::string::npos) {
    return true;
  }
  const double capacity = pulley.speed * 11.19 / 1750;
  const double power = drive.belt.designPower;
  if (std::isnan(capacity) || std::isnan(power)) return true;
  return capacity > power;
}

void Dravik::processPulley(PulleyXY& pulley, const VBeltData& data, BeltDriveXY& drive, int column,
                           int row, const BeltDriveType& type) {
  _processDrive(pulley, data, drive, column, row, type);
}

void Dravik::defaultPulley(PulleyXY& pulley, BeltDriveXY& drive, const VBeltData& data,
                           const BeltDriveType& type) {
  _setDefaultDriveValues(pulley, drive, data, type);
}

bool Dravik::bushingCarries(const PulleyXY& pulley, const BeltDriveXY& drive) const {
  return _checkBushingTorque(pulley, drive);
}

void Dravik::microOptimization02(int lowCount, int highCount, ResultTask& task, BeltDriveXY& drive,
                                 const VBeltData& data, int driverRow, int drivenRow,
                                 const BeltDriveType& type, bool strict) {
  if (highCount >= 0) givenCount(highCount, task, drive, data, driverRow, drivenRow, type, strict);
  microOptimization02UnderBelting(lowCount, task, drive, data, driverRow, drivenRow, type, strict);
}

void Dravik::microOptimization02UnderBelting(int lowCount, ResultTask& task, BeltDriveXY& drive,
                                             const VBeltData& data, int driverRow, int drivenRow,
                                             const BeltDriveType& type, bool strict) {
  if (lowCount < 0) return;
  givenCount(lowCount, task, drive, data, driverRow, drivenRow, type, strict);
}

void Dravik::givenCount(int count, ResultTask& task, BeltDriveXY& drive, const VBeltData& data,
                        int driverRow, int drivenRow, const BeltDriveType& type, bool strict) {
  PulleyXY& driver = drive.pulleys.at(0);
  PulleyXY& driven = drive.pulleys.at(1);
  drive.belt.beltCount = count;
  const PulleyIndexResult driverMatch =
      BeltDriveUtils::getPulleyIndex(DravikData::belts, type, driverRow, data, count);
  const PulleyIndexResult drivenMatch =
      BeltDriveUtils::getPulleyIndex(DravikData::belts, type, drivenRow, data, count);

  const double m = margin(count, drive, task);
  const bool bandFails = strict && (std::isnan(m) || m < -0.05 || m > 3.5);
  auto rejectedByBand = [&] {
    if (bandFails) countRejection(serviceFactorCount);
    return bandFails;
  };
  // Driver variant e; with `drivenVariant` set, a failed driver also tests that driven variant.
  auto driverAccepted = [&](int e, std::optional<int> drivenVariant) {
    if (!driver.isStandard) {
      _setDefaultDriveValues(driver, drive, data, type);
      return true;
    }
    _processDrive(driver, data, drive, e, driverRow, type);
    if (_checkBushingTorque(driver, drive)) return true;
    countRejection(driveRBushingCount);
    if (drivenVariant && driven.isStandard) {
      driven.pName = textAt(rowAt(data, type, drivenRow).pName, *drivenVariant);
      if (!_checkBushingTorque(driven, drive)) countAlso(bothBushingsCount);
    }
    return false;
  };
  auto drivenAccepted = [&](int i) {
    if (!driven.isStandard) {
      _setDefaultDriveValues(driven, drive, data, type);
      return true;
    }
    _processDrive(driven, data, drive, i, drivenRow, type);
    if (_checkBushingTorque(driven, drive)) return true;
    countRejection(driveNBushingCount);
    return false;
  };
  const int driverFirst = driverMatch.index - driverMatch.count + 1;
  const int drivenFirst = drivenMatch.index - drivenMatch.count + 1;

  if (driverMatch.count > 0 && drivenMatch.count > 0) {
    for (int e = driverFirst; e <= driverMatch.index; ++e) {
      for (int i = drivenFirst; i <= drivenMatch.index; ++i) {
        if (rejectedByBand()) continue;
        if (!driverAccepted(e, i)) continue;
        if (!drivenAccepted(i)) continue;
        saveResult(task, drive, type);
      }
    }
  } else if (drivenMatch.count > 0) {
    for (int i = drivenFirst; i <= drivenMatch.index; ++i) {
      if (rejectedByBand()) continue;
      if (!drivenAccepted(i)) continue;
      _setDefaultDriveValues(driver, drive, data, type);
      saveResult(task, drive, type);
    }
  } else if (driverMatch.count > 0) {
    for (int e = driverFirst; e <= driverMatch.index; ++e) {
      if (rejectedByBand()) continue;
      if (!driverAccepted(e, std::nullopt)) continue;
      _setDefaultDriveValues(driven, drive, data, type);
      saveResult(task, drive, type);
    }
  } else if (!rejectedByBand()) {
    _setDefaultDriveValues(driver, drive, data, type);
    _setDefaultDriveValues(driven, drive, data, type);
    saveResult(task, drive, type);
  }
}

void Dravik::tensioning(const BeltDriveType& type, BeltDriveXY& drive, const VBeltData& data) {
  FrictionMath::TensionInput in = driveTensionInput(drive);
  const DravikTensionFigures figures = tensionFigures(type, data);
  in.diameterDifferential = figures.diameterDifferential;
  in.mode = figures.mode;
  if (figures.basicRow) {
    in.mass = figures.mass;
    in.modulus = figures.modulus;
  }
  const FrictionMath::TensionResult out = FrictionMath::tension(in);

  writeTension(out, drive);
}

std::string Dravik::getBeltTypeName(const BeltDriveType& type) {
  return std::string(ProductLines::groupRowName(ProductLines::vBeltGroup(type)));
}

FrictionEngine::RowParts Dravik::rowParts(const ResultTask& task, const BeltDriveXY& drive,
                                          const BeltDriveType& type, const VBeltData& data,
                                          double beltSpeed, double drivenSpeed) const {
  const Belt& belt = drive.belt;
  // The section's modulus as tensioning read it (0 without a basic data row): saveResult
  // tensions the drive before it asks for the row's parts.
  const DravikTensionFigures figures = tensionFigures(type, data);
  const double modulus = figures.modulus;
  RowParts parts;
  parts.beltTypeName = std::string(figures.beltTypeName);
  parts.beltPartNumber = BeltDriveUtils::getBeltPartNumber(belt, belt.catalogueName, type);
  parts.drivenSpeed =
      FrictionMath::loadCorrectedSpeed(drivenSpeed, task.power, beltSpeed, belt.beltCount, modulus);
  parts.pulleyPartNames =
      Tuple2<std::string, std::string>{drive.pulleys.at(0).pName, drive.pulleys.at(1).pName};
  // The stock belt _processDrive found for this count and length, else found now.
  const int count = wholeCount(belt.beltCount);
  const DravikPlaces::Belt* known = nullptr;
  if (const DravikPlaces* places =
          SectionFigures::tables<DravikPlaces>(data, type, [] { return DravikPlaces{}; })) {
    const auto found =
        places->belts.find(DravikPlaces::BeltKey{count, std::bit_cast<std::uint64_t>(belt.length)});
    if (found != places->belts.end()) known = &found->second;
  }
  parts.beltSap = DravikData::sapOf(known ? known->stock
                                          : DravikData::stockBelt(type, count, data, belt.length));
  return parts;
}

}  // namespace quorvane
