#include "quorvane_belt_data/calculation/second_shape_engine.h"

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <utility>

#include "quorvane_belt_data/calculation/data/catalogue_lookup.h"
#include "quorvane_belt_data/calculation/data/synchronous_line_data.h"
#include "quorvane_belt_data/calculation/engine_support.h"
#include "quorvane_belt_data/calculation/pulley_places.h"
#include "quorvane_belt_data/calculation/second_shape_math.h"
#include "quorvane_belt_data/calculation/section_figures.h"
#include "quorvane_belt_data/calculation/section_rows.h"
#include "quorvane_belt_data/calculation/sync_engine_math.h"
#include "quorvane_belt_data/models/sync_belt_data.h"
#include "quorvane_belt_data/util/number_text.h"

namespace quorvane {

namespace {

// What a rating reads at every candidate, kept for the run in one place so that a candidate
// finds it at one look-up: the section's pitch, read at the run's first rating, and the teeth
// correction factor, remembered by its key.
struct RatingLookups {
  double pitch = 0;
  std::unordered_map<int, double> teethCorrections;
  // The inputs last read, by the bits of what they are read from (speeds, diameters, wrap
  // angles, belt length): a candidate's rating is asked again at every width it tries.
  using Key = std::array<std::uint64_t, 7>;
  struct Last {
    Key key;
    const std::vector<BeltDriveType>* belts;
    SecondShapeRatingInputs inputs;
  };
  std::optional<Last> last;
};

template <class Key, class Compute>
double lookedUp(std::unordered_map<Key, double>* values, const Key& key, Compute&& compute) {
  if (values == nullptr) return compute();
  return SectionFigures::rememberIn(*values, key, std::forward<Compute>(compute));
}

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

[[noreturn]] void missingEntry(const BeltDriveType& type, const char* columnName, int column) {
  throw CatalogueLookupError("Catalogue section " + type.shortName + ": column \"" + columnName +
                             "\" has no entry " + std::to_string(column));
}

struct SecondShapePlaces {
  struct Pulley : PulleyPlace {
    std::string pulleyDrawing;
    double gFactor = 0;
  };
  PulleyPlaces<Pulley> pulleys;
};
}  // namespace

const RecommendedPulleyDiameter& SecondShapeEngine::recommendedRow(const SyncBeltData& beltData,
                                                                   const BeltDriveType& type,
                                                                   int row) {
  const RecommendedPulleyDiameter* found =
      SectionRows::recommendedAt(beltData, type.shortName, row);
  if (found == nullptr) {
    throw std::out_of_range("No recommended pulley row " + std::to_string(row) + " in section " +
                            type.shortName);
  }
  return *found;
}

double SecondShapeEngine::listNumber(std::span<const double> numbers, int column,
                                     const BeltDriveType& type, const char* columnName) {
  if (numbers.empty()) return 0;
  if (column < 0 || column >= static_cast<int>(numbers.size())) {
    missingEntry(type, columnName, column);
  }
  return numbers[static_cast<std::size_t>(column)];
}

std::string SecondShapeEngine::listText(const TextList& list, int column, const BeltDriveType& type,
                                        const char* columnName) {
  if (list.empty()) return {};
  if (column < 0 || column >= static_cast<int>(list.size())) {
    missingEntry(type, columnName, column);
  }
  return std::string(list.view(static_cast<std::size_t>(column)));
}

double SecondShapeEngine::priceEntry(const std::vector<double>& list, int column,
                                     const BeltDriveType& type, const char* columnName) {
  if (list.empty()) return 0;
  if (column < 0 || column >= static_cast<int>(list.size())) {
    missingEntry(type, columnName, column);
  }
  return list[static_cast<std::size_t>(column)];
}

std::string SecondShapeEngine::sapEntry(const RecommendedPulleyDiameter& row, int column,
                                        const BeltDriveType& type) {
  if (column < 0 || column >= static_cast<int>(row.sap.size())) missingEntry(type, "SAP", column);
  return row.sap[static_cast<std::size_t>(column)];
}

void SecondShapeEngine::_processDrive(PulleyXY& pulley, const SyncBeltData& beltData,
                                      BeltDriveXY& drive, int column, int row,
                                      const BeltDriveType& type) {
  using Column = EngineSupport::PulleyNumbers::Column;
  SecondShapePlaces* places =
      SectionFigures::tables<SecondShapePlaces>(beltData, type, [] { return SecondShapePlaces{}; });
  const SecondShapePlaces::Pulley* p = nullptr;
  if (places) {
    p = places->pulleys.find(row, column);
    if (p == nullptr) {
      // Every column of the place, both hole systems among them; a place that does not read
      // whole is read the plain way below, which fails (or not) as it always has.
      try {
        const RecommendedPulleyDiameter& r = recommendedRow(beltData, type, row);
        const EngineSupport::PulleyNumbers numbers(beltData, r);
        SecondShapePlaces::Pulley read;
        read.fit = listText(r.nominalTaperLockBushFit, column, type, "Nominal taper-lock bush fit");
        read.flangeDiameter = parseLenient(r.flangeDiameter);
        read.weight = listNumber(numbers[Column::weightA], column, type, "Weight[Kg]");
        read.minHoleMetric =
            listNumber(numbers[Column::minHoleMetric], column, type, "MinHoleMetric [mm]");
        read.maxHoleMetric =
            listNumber(numbers[Column::maxHoleMetric], column, type, "MaxHoleMetric[mm]");
        read.minHoleSAE = listNumber(numbers[Column::minHoleSAE], column, type, "MinHoleSAE [mm]");
        read.maxHoleSAE = listNumber(numbers[Column::maxHoleSAE], column, type, "MaxHoleSAE[mm]");
        read.dWidth = listNumber(numbers[Column::dWidth], column, type, "Dwidth [mm]");
        read.pCosts = priceEntry(r.listPrice, column, type, "List Price (USD)");
        read.sap = sapEntry(r, column, type);
        read.pulleyDrawing = listText(r.pdfDrawings, column, type, "PDF-Drawings");
        read.gFactor = listNumber(numbers[Column::gFactor], column, type, "G-Factor");
        p = &places->pulleys.keep(row, column, std::move(read));
      } catch (const std::exception&) {
        p = nullptr;
      }
    }
  }
  if (p != nullptr) {
    // In the plain read's order: the belt's cost comes between the price and the SAP number.
    p->placeUpToPrice(pulley);
    drive.belt.cost = getCosts(type, beltData, drive.belt.length, drive.belt.width);
    pulley.sap = p->sap;
    pulley.pulleyDrawing = p->pulleyDrawing;
    pulley.gFactor = p->gFactor;
    return;
  }
  const RecommendedPulleyDiameter& r = recommendedRow(beltData, type, row);
  const EngineSupport::PulleyNumbers numbers(beltData, r);
  pulley.fit = listText(r.nominalTaperLockBushFit, column, type, "Nominal taper-lock bush fit");
  pulley.flangeDiameter = parseLenient(r.flangeDiameter);
  pulley.weight = listNumber(numbers[Column::weightA], column, type, "Weight[Kg]");
  if (pulley.shaftType == TShaftType::stMetric) {
    pulley.minHole = listNumber(numbers[Column::minHoleMetric], column, type, "MinHoleMetric [mm]");
    pulley.maxHole = listNumber(numbers[Column::maxHoleMetric], column, type, "MaxHoleMetric[mm]");
  } else {
    pulley.minHole = listNumber(numbers[Column::minHoleSAE], column, type, "MinHoleSAE [mm]");
    pulley.maxHole = listNumber(numbers[Column::maxHoleSAE], column, type, "MaxHoleSAE[mm]");
  }
  pulley.dWidth = listNumber(numbers[Column::dWidth], column, type, "Dwidth [mm]");
  pulley.pCosts = priceEntry(r.listPrice, column, type, "List Price (USD)");
  drive.belt.cost = getCosts(type, beltData, drive.belt.length, drive.belt.width);
  pulley.sap = sapEntry(r, column, type);
  pulley.pulleyDrawing = listText(r.pdfDrawings, column, type, "PDF-Drawings");
  pulley.gFactor = listNumber(numbers[Column::gFactor], column, type, "G-Factor");
}

void SecondShapeEngine::_setDefaultDriveValues(PulleyXY& pulley, BeltDriveXY& drive) {
  EngineSupport::markNonCatalogue(pulley);
  pulley.pCosts = 0;
  drive.belt.cost = 0;
  pulley.pulleyDrawing = "";
  pulley.gFactor = SecondShapeMath::kNoBushingLimit;
}

namespace {

SecondShapeRatingInputs readRatingInputs(const BeltDriveXY& drive, const SyncBeltData& beltData,
                                         const BeltDriveType& type,
                                         const std::vector<BeltDriveType>& belts, double pitch,
                                         RatingLookups* lookups) {
  const PulleyXY& driver = drive.pulleys.at(0);
  const PulleyXY& driven = drive.pulleys.at(1);
  SecondShapeRatingInputs in;
  in.n = SyncEngineMath::maxOrNaN(driver.speed, driven.speed);
  in.d = SyncEngineMath::minOrNaN(driver.diameter, driven.diameter);
  const auto teeth = SyncEngineMath::toothCount(in.d, pitch);
  in.teethCorrection = kNaN;
  in.lengthCorrection = kNaN;
  if (!teeth) return in;
  in.teeth = static_cast<double>(*teeth);
  const auto inMesh = SyncEngineMath::teethInMesh(
      *teeth, SyncEngineMath::minOrNaN(driver.arc->angle, driven.arc->angle));
  if (!inMesh) return in;
  in.teethCorrection = lookedUp(lookups ? &lookups->teethCorrections : nullptr, *inMesh, [&] {
    return parseLenient(
        SynchronousLookup::getTeethCorrectionFactor(*inMesh, beltData).teethCorrectionFactor);
  });
  // Read from the index's numbers at every ask: a search of a few rows, cheaper than a memo.
  in.lengthCorrection = SynchronousLookup::beltLengthCorrection(
      belts, UpToLengthReading::wholeNumber, beltData, type, drive.belt.length);
  return in;
}

}  // namespace

SecondShapeRatingInputs secondShapeRatingInputs(const BeltDriveXY& drive,
                                                const SyncBeltData& beltData,
                                                const BeltDriveType& type,
                                                const std::vector<BeltDriveType>& belts) {
  auto readPitch = [&] {
    double pitch = 0;
    if (const auto* row = SectionRows::first(beltData.basicSectionData, type.shortName)) {
      pitch = parseLenient(row->pitch);
    }
    return pitch;
  };
  // Null outside a run: then every figure is read as it is asked for.
  RatingLookups* lookups = SectionFigures::tables<RatingLookups>(beltData, type, [&] {
    RatingLookups read;
    read.pitch = readPitch();
    return read;
  });
  if (lookups == nullptr) {
    return readRatingInputs(drive, beltData, type, belts, readPitch(), nullptr);
  }
  const PulleyXY& driver = drive.pulleys.at(0);
  const PulleyXY& driven = drive.pulleys.at(1);
  const auto bits = [](double value) { return std::bit_cast<std::uint64_t>(value); };
  const RatingLookups::Key key{bits(driver.speed),      bits(driven.speed),
                               bits(driver.diameter),   bits(driven.diameter),
                               bits(driver.arc->angle), bits(driven.arc->angle),
                               bits(drive.belt.length)};
  if (lookups->last && lookups->last->key == key && lookups->last->belts == &belts) {
    return lookups->last->inputs;
  }
  const SecondShapeRatingInputs in =
      readRatingInputs(drive, beltData, type, belts, lookups->pitch, lookups);
  lookups->last = RatingLookups::Last{key, &belts, in};
  return in;
}

double firstCoefficient(const TextList& list, const BeltDriveType& type, const char* columnName) {
  if (list.empty()) {
    throw CatalogueLookupError("Catalogue section " + type.shortName + ": rating column \"" +
                               columnName + "\" has no entry");
  }
  return parseLenient(list.view(0));
}

}  // namespace quorvane
