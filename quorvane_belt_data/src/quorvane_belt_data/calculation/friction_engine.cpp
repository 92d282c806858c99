#include "quorvane_belt_data/calculation/friction_engine.h"

#include <algorithm>
#include <array>
#include <bit>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <stdexcept>
#include <typeinfo>
#include <utility>

#include "quorvane_belt_data/calculation/belt_drive_utils.h"
#include "quorvane_belt_data/calculation/engine_support.h"
#include "quorvane_belt_data/calculation/math_utils.h"
#include "quorvane_belt_data/calculation/rejection_counters.h"
#include "quorvane_belt_data/calculation/section_figures.h"
#include "quorvane_belt_data/calculation/section_rows.h"
#include "quorvane_belt_data/calculation/shaft_check.h"
#include "quorvane_belt_data/calculation/standard_diameter_index.h"
#include "quorvane_belt_data/calculation/stock_length_choice.h"
#include "quorvane_belt_data/calculation/sync_engine_math.h"
#include "quorvane_belt_data/calculation/synchronous_engine.h"
#include "quorvane_belt_data/models/adjustable_search.h"
#include "quorvane_belt_data/models/product_line.h"
#include "quorvane_belt_data/models/shaft_data.h"
#include "quorvane_belt_data/models/v_belt_data.h"
#include "quorvane_belt_data/provider/belt_data_provider.h"
#include "quorvane_belt_data/util/number_text.h"

namespace quorvane {

namespace {

constexpr double kLn10 = 2.302585092994046;

double log10Of(double x) {
  return std::log(x) / kLn10;
}

double distance(const Point& a, const Point& b) {
  return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y));
}

bool isMultipleSolution(const BeltDriveXY& drive) {
  return drive.solutionType == TSolutionType::stMultipleGen ||
         drive.solutionType == TSolutionType::stMultiplePos;
}

bool sameBits(const std::vector<double>& a, const std::vector<double>& b) {
  return a.size() == b.size() &&
         (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0);
}

bool inList(const std::vector<double>& list, int position) {
  return position >= 0 && position < static_cast<int>(list.size());
}

// A count from an up-rounded real number; none when it is not a usable whole number.
std::optional<int> ceilCount(double value) {
  if (!std::isfinite(value)) return std::nullopt;
  const double up = std::ceil(value);
  if (up < INT_MIN / 2.0 || up > INT_MAX / 2.0) return std::nullopt;
  return static_cast<int>(up);
}

struct Deflection {
  double q, uf, nf;
};

// Deflection at which the new-belt force is 450 N, by halving; then the 6.35 mm floor.
Deflection deflectionSearch(double runIn, double newBelt, double s, double length,
                            double halvingModulus, double floorModulus, double startNf,
                            double startUf) {
  double lo = 0;
  double hi = s / 64;
  Deflection d{s / 64, startUf, startNf};
  for (int step = 0; step < FrictionMath::kDeflectionSearchLimit; ++step) {
    if (std::isnan(d.nf) || std::abs(d.nf - 450) <= 0.1) break;
    d.q = (lo + hi) / 2;
    const double h = std::sqrt(d.q * d.q + s * s * 0.25);
    const double g = 2 * d.q / h;
    const double dT = halvingModulus * (2 * h - s) / length;
    d.nf = (newBelt + dT) * g;
    d.uf = (runIn + dT) * g;
    if (d.nf >= 450 || std::isnan(d.nf)) {
      hi = d.q;
    } else {
      lo = d.q;
    }
  }
  if (d.q < 6.35) {
    d.q = 6.35;
    const double h = std::sqrt(6.35 * 6.35 + s * s * 0.25);
    const double g = 12.7 / h;
    const double dT = floorModulus * (2 * h - s) / length;
    d.nf = (newBelt + dT) * g;
    d.uf = (runIn + dT) * g;
  }
  return d;
}

}  // namespace

// --- formulas ------------------------------------------------------------------------------

namespace FrictionMath {

namespace {

// The terms of a rating that only the pulley pair decides (speed, smaller diameter, ratio).
struct PairTerms {
  double f = 0;
  double base = 0;
  double ratioTerm = 0;
};

// A pair is rated at every stock length its search tries: the last pair's terms are kept, by
// the bits of every input, so a kept term is the one the same inputs compute.
const PairTerms& pairTerms(const RatingConstants& k, double n, double d, double speedRatio) {
  using Bits = std::array<std::uint64_t, 9>;
  const Bits key{std::bit_cast<std::uint64_t>(k.k1),      std::bit_cast<std::uint64_t>(k.k2),
                 std::bit_cast<std::uint64_t>(k.k3),      std::bit_cast<std::uint64_t>(k.k4),
                 std::bit_cast<std::uint64_t>(k.k5),      std::bit_cast<std::uint64_t>(k.k6),
                 std::bit_cast<std::uint64_t>(n),         std::bit_cast<std::uint64_t>(d),
                 std::bit_cast<std::uint64_t>(speedRatio)};
  thread_local std::optional<std::pair<Bits, PairTerms>> last;
  if (last && last->first == key) return last->second;
  PairTerms t;
  t.f = n / 1000 * d;
  t.base = t.f * (k.k1 - k.k2 / d - k.k3 * t.f * t.f - k.k4 * log10Of(t.f));
  const double i = speedRatio > 1 / speedRatio ? speedRatio : 1 / speedRatio;
  const double q = std::pow(10.0, k.k2 * (1 / i - 1) / (d * k.k4));
  t.ratioTerm = t.f * k.k4 * log10Of(2 / (q + 1));
  last.emplace(key, t);
  return last->second;
}

}  // namespace

double beltRating(const RatingConstants& k, double n, double d, double length, double baseLength,
                  double speedRatio, double wrapAngle) {
  const PairTerms& pair = pairTerms(k, n, d, speedRatio);
  const double lengthTerm = pair.f * k.k4 * log10Of(length / baseLength);
  const double arc = k.k5 * (1 - std::pow(k.k6, -wrapAngle / 180));
  return arc * (pair.base + lengthTerm + pair.ratioTerm);
}

TensionMode vBeltTensionMode(int code) {
  const VBeltGroup group = ProductLines::vBeltGroupOfCode(code);
  if (group == VBeltGroup::none) return TensionMode::hubOnly;
  if (ProductLines::isBanded(group)) return TensionMode::banded;
  if (group == VBeltGroup::wedgeQzt) return TensionMode::singleQzt;
  return TensionMode::single;
}

TensionResult tension(const TensionInput& in) {
  TensionResult out;
  const double lengthPrime = in.length + in.diameterDifferential * kPi;
  const double a0 = in.wrapAngles[0];
  const double a1 = in.wrapAngles[1];
  out.referencePulley = (std::isnan(a0) || std::isnan(a1) || a0 > a1) ? 1 : 0;
  const double theta = in.wrapAngles[static_cast<std::size_t>(out.referencePulley)];
  const double v = in.beltSpeed;
  const double z = in.count;
  const double m = in.mass;
  const double e = in.modulus;

  const double te = in.designPower * 1000 / v;
  const double k = std::exp(theta / 180 * std::log(5.0));
  const double t = k / (k - 1);
  const double c = z * m * v * v;
  const double tension = te * (2 * t - 1) / 2 + c;
  out.effectivePull = te;
  out.ratioFactor = t;
  out.centrifugalTension = c;

  const bool qzt = in.mode == TensionMode::singleQzt;
  double runIn = qzt ? tension * 1.25 : tension;
  double newBelt = tension * 1.5;

  const double cosTheta = std::cos(theta * kPi / 180);
  const double wrap = std::sqrt(2 * (1 - cosTheta));
  const double operatingTi = qzt ? runIn / 1.25 : runIn;
  out.operatingHubLoad = std::sqrt(
      2 * ((operatingTi - c) * (operatingTi - c) * (1 - cosTheta) + te * te / 4 * (1 + cosTheta)));
  out.installationHubLoad = newBelt * wrap;
  out.runInHubLoad = runIn * wrap;

  if (in.mode == TensionMode::single || qzt) {
    runIn = runIn / z;
    newBelt = qzt ? runIn * 1.5 / 1.25 : runIn * 1.5;
  }
  out.installationTension = runIn;
  out.maxInstallationTension = newBelt;
  if (in.mode == TensionMode::hubOnly) return out;

  std::array<SpanValues, 2> spans{};
  for (std::size_t i = 0; i < 2; ++i) {
    const double s = in.spanLengths[i];
    SpanValues& sv = spans[i];
    double startModulus = 0;
    double halving = z * e;
    double floor = e;
    switch (in.mode) {
      case TensionMode::ribbed:
        sv.un = std::sqrt(runIn / (m * z)) * 500 / s;
        sv.nn = std::sqrt(newBelt / (m * z)) * 500 / s;
        startModulus = z * e * s / lengthPrime;
        floor = z * e;
        break;
      case TensionMode::banded:
        sv.un = std::sqrt(runIn / z / m) * 500 / s;
        sv.nn = std::sqrt(newBelt / z / m) * 500 / s;
        startModulus = s * e * z / lengthPrime;
        break;
      default:
        sv.un = std::sqrt(runIn / m) * 500 / s;
        sv.nn = std::sqrt(newBelt / m) * 500 / s;
        startModulus = z == 1 ? s * e / lengthPrime : e;
        break;
    }
    sv.q = s / 64;
    sv.uf = (runIn + startModulus) / 16.00781;
    sv.nf = (newBelt + startModulus) / 16.00781;
    if (sv.nf > 650) {
      const Deflection d =
          deflectionSearch(runIn, newBelt, s, in.length, halving, floor, sv.nf, sv.uf);
      sv.q = d.q;
      sv.uf = d.uf;
      sv.nf = d.nf;
    }
  }
  out.spans = spans;
  return out;
}

double loadCorrectedSpeed(double drivenSpeed, double power, double beltSpeed, double count,
                          double modulus) {
  const double corrected = (1 - power * 1000 / beltSpeed / count / (modulus * 32768)) * drivenSpeed;
  return std::isfinite(corrected) ? corrected : drivenSpeed;
}

double tenth(double value) {
  return std::isfinite(value) ? MathUtils::roundDecimal(value) : value;
}

double rowSpeed(double speed) {
  return std::isfinite(speed) ? roundHalfAway(MathUtils::roundDecimal(speed)) : speed;
}

double pairRatio(double ratio) {
  return MathUtils::roundPlaces(ratio, 8);
}

double pairSpeed(double driverSpeed, double pairRatio) {
  return MathUtils::roundPlaces(driverSpeed / pairRatio, 8);
}

namespace {

// Two pairs at once; each lane takes the operations of surelyOutsideFiniteWindow in its order.
using Lanes = double __attribute__((vector_size(16)));
using LaneMask = std::int64_t __attribute__((vector_size(16)));

// surelyOutsideFiniteWindow for two ratios, all lanes true where the pair is surely outside. A
// ratio in [1e-6, 1e6] is finite, so the range test holds the finiteness test; the margin of a
// ratio out of range is computed but decides nothing. `twiceSpeed` is 2 * |driverSpeed|, the
// margin's first factor.
LaneMask outsideLanes(double low, double high, double driverSpeed, double twiceSpeed, Lanes ratio) {
  constexpr std::int64_t kNoSign = INT64_MAX;
  const Lanes quotient = driverSpeed / ratio;
  const Lanes absQuotient = reinterpret_cast<Lanes>(reinterpret_cast<LaneMask>(quotient) & kNoSign);
  const Lanes ratioShift = 1e-8 + ratio * 1e-15;
  const Lanes margin =
      twiceSpeed * ratioShift / (ratio * (ratio - ratioShift)) + absQuotient * 1e-12 + 1e-7;
  const LaneMask usable =
      (ratio >= 1e-6) & (ratio <= 1e6) & (absQuotient <= std::numeric_limits<double>::max());
  return usable & ((quotient < low - margin) | (quotient > high + margin));
}

}  // namespace

int surelyOutsideRun(double low, double high, double driverSpeed, double driverPitch,
                     const double* drivenDiameters, double dd, int count) {
  const double twiceSpeed = 2 * std::fabs(driverSpeed);
  int k = 0;
  // Whole blocks of four while every pair is outside; the block holding the run's end is read
  // again pair by pair below.
  for (; k + 4 <= count; k += 4) {
    const double* d = drivenDiameters + k;
    const Lanes front = (Lanes{d[0], d[1]} + dd) / driverPitch;
    const Lanes back = (Lanes{d[2], d[3]} + dd) / driverPitch;
    const LaneMask outside = outsideLanes(low, high, driverSpeed, twiceSpeed, front) &
                             outsideLanes(low, high, driverSpeed, twiceSpeed, back);
    if (!(outside[0] & outside[1])) break;
  }
  for (; k < count; ++k) {
    if (!surelyOutsideFiniteWindow(low, high, driverSpeed,
                                   (drivenDiameters[k] + dd) / driverPitch)) {
      break;
    }
  }
  return k;
}

}  // namespace FrictionMath

// --- engine --------------------------------------------------------------------------------

struct FrictionEngine::Run {
  const BeltDriveType& type;
  BeltDriveXY& drive;
  ResultTask& task;
  const VBeltData& data;
  const PulleyXY& drivenTemplate;
  bool strict;
  // A stock length in file order with its limits and its allowance row, the catalogue's own (it
  // outlives the tables, like `rows`): the loop over the lengths reads steps of four words. A
  // length of 0 takes its allowance from the belt's current length, so it is looked up when it is
  // tried.
  struct StockStep {
    double length = 0;
    double minTakeUp = 0;
    double minSlackOff = 0;
    const CentreDistanceAllowance* allowance = nullptr;
    // The last step of the run from here of finite, non-falling lengths with the same limits,
    // bit for bit.
    std::size_t risingTo = 0;
  };
  // What a run reads from its section's rows, kept with the section's figures for the type's
  // next run over the same catalogue.
  struct Tables {
    const std::type_info* engine = nullptr;  // the engine class that read them
    std::vector<const RecommendedPulleyDiameter*> rows;
    double outsideDifferential = 0;
    double maxSpeed = 0;
    double overallSpeed = 0;
    SectionRating rating{};  // the section's rating figures
    std::vector<SyncEngineMath::ChartVertex> chart;
    // By row: the standard diameter.
    std::vector<double> diameters;
    // The section's stock lengths, read at the first search.
    std::optional<std::vector<StockStep>> stock;
  };
  Tables& tables;
  SyncEngineMath::SpeedWindow window{};
  std::optional<AdjustableSearch> search{};  // positions tried over the stock lengths
  // The last pair judged outside the speed window without its rounded ratio and speed.
  struct UnwrittenPair {
    double ratio = 0;
    double driverSpeed = 0;
  };
  std::optional<UnwrittenPair> unwrittenPair{};
  // The groove counts of a recommended row, read at the catalogue's load.
  const std::vector<double>& groovesOf(int row) const {
    return data.index().section(type)->recommendedGrooves[static_cast<std::size_t>(row)];
  }
  // The groove counts a pair shares, found at its first count search; every stock length of
  // the pair searches them again. They depend only on the two lists' values, and most rows of
  // a section list the same counts, so a later pair with lists of the same values (bit for
  // bit) searches them too.
  std::optional<BeltDriveUtils::SharedDimensions> pairShared{};
  std::vector<double> sharedDriver{};
  std::vector<double> sharedDriven{};
  FilterResult sharedNearest(const std::vector<double>& driverGrooves,
                             const std::vector<double>& drivenGrooves, double target) {
    if (!pairShared || !sameBits(sharedDriver, driverGrooves) ||
        !sameBits(sharedDriven, drivenGrooves)) {
      pairShared.emplace(driverGrooves, drivenGrooves);
      sharedDriver = driverGrooves;
      sharedDriven = drivenGrooves;
    }
    return pairShared->nearest(target);
  }
};

std::shared_ptr<const VBeltData> FrictionEngine::lineData() const {
  if (run_.line()) return run_.line();
  return catalogueOverride ? catalogueOverride : providerData();
}

std::shared_ptr<const ShaftData> FrictionEngine::shaftData() const {
  return run_.shafts([this] {
    return shaftCatalogueOverride ? shaftCatalogueOverride
                                  : BeltDataProvider::instance().getShaftDataData();
  });
}

std::vector<const RecommendedPulleyDiameter*> FrictionEngine::sectionRows(
    const VBeltData& data, const std::string& section) {
  std::vector<const RecommendedPulleyDiameter*> rows;
  if (const CatalogueIndex::Section* indexed = data.index().section(section)) {
    rows.reserve(indexed->recommendedRows.size());
    for (std::size_t row : indexed->recommendedRows) {
      rows.push_back(&data.recommendedPulleyDiameters[row]);
    }
  }
  return rows;
}

const RecommendedPulleyDiameter& FrictionEngine::rowAt(const VBeltData& data,
                                                       const BeltDriveType& type, int row) {
  const CatalogueIndex::Section* indexed = data.index().section(type);
  if (!indexed || row < 0 || row >= static_cast<int>(indexed->recommendedRows.size())) {
    throw std::out_of_range("No recommended pulley row " + std::to_string(row) + " for " +
                            type.shortName);
  }
  return data.recommendedPulleyDiameters[indexed->recommendedRows[static_cast<std::size_t>(row)]];
}

int FrictionEngine::getMinStdDiameterIndex(const VBeltData& beltData, const BeltDriveType& type,
                                           const BeltDriveXY& drive, double minDiameter) const {
  return StandardDiameterIndex::first(type, beltData, isMultipleSolution(drive), minDiameter);
}

int FrictionEngine::getMaxStdDiameterIndex(const VBeltData& beltData, const BeltDriveType& type,
                                           const BeltDriveXY& drive, double maxDiameter) const {
  return StandardDiameterIndex::last(type, beltData, isMultipleSolution(drive), maxDiameter);
}

FrictionEngine::SectionRating FrictionEngine::sectionRating(const VBeltData& data,
                                                            const std::string& section) const {
  SectionRating rating;
  rating.pitchDifferential = card().pitchDifferential(data, section);
  if (const auto* row = SectionRows::first(data.powerRatingConstants, section)) {
    rating.k = {parseLenient(row->k1), parseLenient(row->k2), parseLenient(row->k3),
                parseLenient(row->k4), parseLenient(row->k5), parseLenient(row->k6)};
  }
  if (data.baseBeltLength) {
    if (const auto* row = SectionRows::first(*data.baseBeltLength, section)) {
      rating.baseLength = parseLenient(row->baseBeltLength);
    }
  }
  return rating;
}

bool FrictionEngine::theoreticalCalculation(BeltDriveXY& drive, Belt& belt, const VBeltData& data,
                                            const std::string& section) const {
  return rate(drive, belt, sectionRating(data, section));
}

bool FrictionEngine::rate(const BeltDriveXY& drive, Belt& belt, const SectionRating& section) {
  const PulleyXY& driver = drive.pulleys.at(0);
  const PulleyXY& driven = drive.pulleys.at(1);
  const double n = driver.speed > driven.speed ? driver.speed : driven.speed;
  const double smaller = driver.diameter < driven.diameter ? driver.diameter : driven.diameter;
  const double d = smaller + section.pitchDifferential;
  const double a0 = driver.arc->angle;
  const double a1 = driven.arc->angle;
  const double theta = a0 < a1 ? a0 : a1;
  const double rating = FrictionMath::beltRating(section.k, n, d, belt.length, section.baseLength,
                                                 driven.speedRatio, theta);
  belt.ratedPower = rating;
  if (!(rating > 0)) return false;
  belt.theoreticalWidth = belt.designPower / rating;
  return true;
}

void FrictionEngine::calculateResults(const BeltDriveType& type, BeltDriveXY& drive,
                                      ResultTask& task, const PulleyXY& drivenTemplate,
                                      bool strict) {
  // Counts into the run's own counts, also when called outside a session's run.
  const EngineRunScope counting;
  const std::shared_ptr<const VBeltData> catalogue = lineData();
  // Held here for the run; the engine hands out copies that own nothing.
  const RunCatalogues<VBeltData>::Run pinned = run_.begin(catalogue);
  const VBeltData& data = *catalogue;
  // Figures of the section read once, kept for the type's next run over this catalogue.
  const SectionFigures figures(catalogue, type);
  results.clear();
  results.reserve(EngineSupport::kRowsReserved);
  PulleyXY& driver = drive.pulleys.at(0);
  PulleyXY& driven = drive.pulleys.at(1);
  EngineSupport::ServiceFactorRestore serviceFactorGuard(driven);
  requiredServiceFactor = driven.serviceFactor->x;
  clearLeftovers(drive);
  applyMinDiameter(type, drive);

  int driverFirst = 1, driverLast = 1, drivenFirst = 1, drivenLast = 1;
  if (driver.isStandard) {
    driverFirst = getMinStdDiameterIndex(data, type, drive, driver.minDiameter);
    driverLast = getMaxStdDiameterIndex(data, type, drive, driver.maxDiameter);
  }
  if (driven.isStandard) {
    drivenFirst = getMinStdDiameterIndex(data, type, drive, driven.minDiameter);
    drivenLast = getMaxStdDiameterIndex(data, type, drive, driven.maxDiameter);
  }
  if (drive.solutionType != TSolutionType::stSpecific) driven.speed = drivenTemplate.speed;

  Run::Tables ownTables;
  Run::Tables* kept = SectionFigures::tables<Run::Tables>(data, type, [] { return Run::Tables{}; });
  Run::Tables& tables = kept ? *kept : ownTables;
  if (tables.engine != &typeid(*this)) {
    // Read by another engine class (a test's), or not read yet.
    Run::Tables read;
    read.rows = sectionRows(data, type.shortName);
    // The index's diameters run in the order of its rows, which sectionRows gives.
    if (const CatalogueIndex::Section* indexed = data.index().section(type.shortName)) {
      read.diameters = rowDiameters(*indexed);
    }
    read.outsideDifferential = data.index().outsideDifferential(type.shortName);
    read.rating = sectionRating(data, type.shortName);
    if (const auto* row = SectionRows::first(data.maximumBeltSpeed, type.shortName)) {
      read.maxSpeed = parseLenient(row->maximumBeltSpeed);
    }
    if (const auto* row = SectionRows::first(data.overallBeltSpeed, type.shortName)) {
      read.overallSpeed = parseLenient(row->overallBeltSpeed);
    }
    for (const auto& vertex : data.sectionSelectionGraphs) {
      if (vertex.section && *vertex.section == type.shortName) {
        read.chart.push_back(
            {parseLenient(vertex.logDesignPower), parseLenient(vertex.logFasterShaftSpeed)});
      }
    }
    // Complete or not at all: a read that fails keeps nothing.
    read.engine = &typeid(*this);
    tables = std::move(read);
  }
  Run run{type, drive, task, data, drivenTemplate, strict, tables};
  run.search.emplace(type, data);
  run.window = SyncEngineMath::SpeedWindow::of(driven.speed, driven.minSpeed, driven.maxSpeed);
  if (drive.solutionType == TSolutionType::stSpecific) {
    // An existing drive's driven speed comes from the set-up, which reads the datum differential;
    // the ribbed lines rate with the effective one, and on small pulleys the two ratios differ by
    // more than the tolerance, so the drive's own pulleys fell outside its window. Its window is
    // centred on the speed the line's differential gives these pulleys.
    const double dd = tables.rating.pitchDifferential;
    const double own = driver.speed * (driver.diameter + dd) / (driven.diameter + dd);
    if (std::isfinite(own)) {
      run.window = SyncEngineMath::SpeedWindow::of(own, driven.minSpeed, driven.maxSpeed);
    }
  }

  // Most pairs lie surely outside the speed window: they are only counted. What placing such a
  // pair writes, the next pair judged writes over, so only the last pair of the run is placed
  // if it is one of them.
  std::optional<std::pair<int, int>> unplaced;
  const int rowCount = static_cast<int>(tables.rows.size());
  const double dd = tables.rating.pitchDifferential;
  // A row index outside the section names no pulley: its pairs are not tried.
  const int nFirst = std::max(drivenFirst, 0);
  const int nLast = std::min(drivenLast, rowCount - 1);
  for (int r = std::max(driverFirst, 0); r <= driverLast && r < rowCount; ++r) {
    int n = nFirst;
    while (n <= nLast) {
      // The pairs up to the next one judged, with what they read held: only judging a pair
      // can change it. The diameters and ratio exactly as placing the pair gives them.
      const double d1 =
          driver.isStandard ? tables.diameters[static_cast<std::size_t>(r)] : driver.diameter;
      const bool drivenStandard = driven.isStandard;
      const double drivenDiameter = driven.diameter;
      const double driverSpeed = driver.speed;
      const SyncEngineMath::SpeedWindow window = run.window;
      const int firstOutside = n;
      const bool finite =
          std::isfinite(window.low) && std::isfinite(window.high) && std::isfinite(driverSpeed);
      if (finite && drivenStandard) {
        n += FrictionMath::surelyOutsideRun(window.low, window.high, driverSpeed, d1 + dd,
                                            tables.diameters.data() + n, dd, nLast + 1 - n);
      } else if (finite &&
                 FrictionMath::surelyOutsideFiniteWindow(window.low, window.high, driverSpeed,
                                                         (drivenDiameter + dd) / (d1 + dd))) {
        // A custom driven pulley gives every pair of the row the same ratio.
        n = nLast + 1;
      }
      if (n > firstOutside) {
        // Counted together: nothing reads the counts between these pairs.
        countRejections(otherReasonsCount, n - firstOutside);
        unplaced.emplace(r, n - 1);
      }
      if (n > nLast) break;
      unplaced.reset();
      evaluatePair(run, r, n);
      ++n;
    }
  }
  if (unplaced) {
    const double ratio = placePair(run, unplaced->first, unplaced->second);
    run.unwrittenPair = {ratio, driver.speed};
  }
  if (run.unwrittenPair) {
    driven.speedRatio = FrictionMath::pairRatio(run.unwrittenPair->ratio);
    driven.speed = FrictionMath::pairSpeed(run.unwrittenPair->driverSpeed, driven.speedRatio);
  }
}

double FrictionEngine::placePair(Run& run, int r, int n) {
  BeltDriveXY& drive = run.drive;
  ResultTask& task = run.task;
  PulleyXY& driver = drive.pulleys.at(0);
  PulleyXY& driven = drive.pulleys.at(1);

  driven.serviceFactor->x = requiredServiceFactor;
  if (driver.isStandard) driver.diameter = run.tables.diameters[static_cast<std::size_t>(r)];
  if (driven.isStandard) driven.diameter = run.tables.diameters[static_cast<std::size_t>(n)];
  const double d1 = driver.diameter;
  const double d2 = driven.diameter;

  task.centerDistance = distance(*driver.origin, *driven.origin);
  task.outsideDiameterSum = d1 + d2 + 2 * run.tables.outsideDifferential;
  const double dd = run.tables.rating.pitchDifferential;
  return (d2 + dd) / (d1 + dd);
}

void FrictionEngine::evaluatePair(Run& run, int r, int n) {
  BeltDriveXY& drive = run.drive;
  ResultTask& task = run.task;
  PulleyXY& driver = drive.pulleys.at(0);
  PulleyXY& driven = drive.pulleys.at(1);
  Belt& belt = drive.belt;
  const int rowCount = static_cast<int>(run.tables.rows.size());
  // A row index outside the section (an existing drive of a section without rows, a custom
  // pulley in a section without a second row) names no pulley: the pair is not tried.
  if (r < 0 || r >= rowCount || n < 0 || n >= rowCount) return;
  const double ratio = placePair(run, r, n);
  const double d1 = driver.diameter;
  const double dd = run.tables.rating.pitchDifferential;

  // The speed window first: only pairs that make the speed are judged on centre distance, so
  // an empty result is explained by its real cause.
  if (FrictionMath::surelyOutsideWindow(run.window.low, run.window.high, driver.speed, ratio)) {
    // Nothing reads the pair's ratio and speed before the next pair writes them: they are
    // written only if this pair is the run's last.
    run.unwrittenPair = {ratio, driver.speed};
    countRejection(otherReasonsCount);
    return;
  }
  run.unwrittenPair.reset();
  driven.speedRatio = FrictionMath::pairRatio(ratio);
  driven.speed = FrictionMath::pairSpeed(driver.speed, driven.speedRatio);
  if (!run.window.contains(driven.speed)) {
    countRejection(otherReasonsCount);
    return;
  }
  const bool existing = drive.solutionType == TSolutionType::stSpecific;
  if (task.centerDistance < 0.55 * task.outsideDiameterSum) {
    countRejection(otherReasonsCount);
    if (existing) {
      noteExistingDriveRejection(belt.isCollision ? kOverlapRejection : kEnteredCentreRejection);
    }
    return;
  }

  belt.speed = driver.speed * (d1 + dd) / 19098.6;
  if (run.strict && belt.speed > run.tables.maxSpeed) {
    countRejection(maxBeltSpeedCount);
    return;
  }
  if (belt.speed > run.tables.overallSpeed) {
    countRejection(otherReasonsCount);
    if (existing) noteExistingDriveRejection(kOverallSpeedRejection);
    return;
  }

  belt.designPower = driven.serviceFactor->x * driven.power;
  task.power = driven.power;
  if (belt.designPower < driver.power) {
    belt.designPower = driver.power;
    driven.serviceFactor = std::make_shared<Point>(Point{1, 1});
    task.power = driver.power;
  }

  if (run.strict) {
    const double faster = driver.speed > driven.speed ? driver.speed : driven.speed;
    if (!SyncEngineMath::insideSelectionChart(run.tables.chart, log10Of(belt.designPower),
                                              log10Of(faster))) {
      countRejection(optimalBeltTypeCount);
      return;
    }
  }

  belt.validate(drive, *run.search);
  const std::vector<double>& driverGrooves = run.groovesOf(r);
  const std::vector<double>& drivenGrooves = run.groovesOf(n);

  if (isMultipleSolution(drive)) {
    // No stock length within the travel's reach, or none whose belt set the pulleys carry:
    // counted unless the search already counted why its candidates fell.
    const int countedBefore = countedRejections();
    if (!chooseStockLength(run, driverGrooves, drivenGrooves)) {
      if (countedRejections() == countedBefore) countRejection(otherReasonsCount);
      return;
    }
  } else {
    const CentreDistanceAllowance& allowance =
        allowanceFor(run.type, run.data, task.bestLength, belt.length);
    belt.takeUpAllowance = parseLenient(allowance.minTakeUp);
    belt.slackOffAllowance = parseLenient(allowance.minSlackOff);
    task.centreDistanceAllowance = allowance;
    // Travel smaller than the allowances.
    if ((belt.upperLimit - belt.takeUpAllowance) + (belt.lowerLimit - belt.slackOffAllowance) < 0) {
      countRejection(otherReasonsCount);
      return;
    }
  }

  if (!travelEndsClear(run)) return;

  if (!rate(drive, belt, run.tables.rating)) {
    countRejection(otherReasonsCount);
    return;
  }
  // A pair whose passes give no row and count nothing fell for a count or width beyond the
  // largest listed, a shaft no listed bore takes, or a pulley wider than allowed.
  const std::size_t rowsBefore = results.size();
  const int countedBefore = countedRejections();
  runPasses(run, r, n, driverGrooves, drivenGrooves);
  if (results.size() == rowsBefore && countedRejections() == countedBefore) {
    countRejection(otherReasonsCount);
  }
}

bool FrictionEngine::chooseStockLength(Run& run, const std::vector<double>& driverGrooves,
                                       const std::vector<double>& drivenGrooves) {
  run.task.bestBeltCount = 9999;
  if (!run.tables.stock) readStockSteps(run);

  // The friction lines' part of the choice: the section's stock rows with their allowances read
  // at load, a fit is a positive rating, and the passes choose groove counts.
  struct Line {
    FrictionEngine& engine;
    Run& run;
    const std::vector<double>& driverGrooves;
    const std::vector<double>& drivenGrooves;
    Point centre;

    std::size_t lengthCount() const { return run.tables.stock->size(); }
    StockLength lengthAt(std::size_t i) const {
      const Belt& belt = run.drive.belt;
      const Run::StockStep& step = (*run.tables.stock)[i];
      if (step.length != 0) {
        return StockLength{.length = step.length,
                           .takeUpRoom = belt.upperLimit - step.minTakeUp,
                           .installRoom = belt.lowerLimit - step.minSlackOff,
                           .allowance = step.allowance,
                           .risingTo = step.risingTo};
      }
      // A row without a length takes its allowance from the belt's current length.
      const CentreDistanceAllowance& row = engine.allowanceFor(run.type, run.data, 0, belt.length);
      return StockLength{.length = 0,
                         .takeUpRoom = belt.upperLimit - parseLenient(row.minTakeUp),
                         .installRoom = belt.lowerLimit - parseLenient(row.minSlackOff),
                         .allowance = &row,
                         .risingTo = i};
    }
    Point requestedCentre() const { return centre; }
    bool fits() { return rate(run.drive, run.drive.belt, run.tables.rating); }
    void offer(std::size_t /*i*/, const StockLength& /*stock*/) {
      engine.offerGrooveCounts(run, driverGrooves, drivenGrooves, centre);
    }
    ChosenAllowance allowanceOf(double length) const {
      const CentreDistanceAllowance& row =
          engine.allowanceFor(run.type, run.data, length, run.drive.belt.length);
      const CatalogueIndex::AllowanceLimits limits =
          run.data.index().limitsOf(row, run.data.centreDistanceAllowances);
      return ChosenAllowance{
          .row = &row, .minTakeUp = limits.minTakeUp, .minSlackOff = limits.minSlackOff};
    }
  };
  Line line{*this, run, driverGrooves, drivenGrooves, *run.drivenTemplate.origin};
  return quorvane::chooseStockLength(run.drive, *run.search, run.task, line);
}

void FrictionEngine::readStockSteps(Run& run) const {
  // The section's stock rows in file order, from the index rather than a scan of every section;
  // kept only once complete.
  std::vector<Run::StockStep> steps;
  const CatalogueIndex& index = run.data.index();
  const CatalogueIndex::Section* section = index.section(run.type);
  if (!section) {
    run.tables.stock.emplace();
    return;
  }
  // Lengths and limits as read at load, in the order of the section's stock rows.
  const std::vector<double>& lengths = card().stockLengths(*section);
  const std::vector<const CentreDistanceAllowance*> allowances =
      allowancesFor(run.type, run.data, lengths);
  steps.reserve(lengths.size());
  for (std::size_t i = 0; i < lengths.size(); ++i) {
    const double length = lengths[i];
    if (length == 0) {
      steps.emplace_back();
      continue;
    }
    const CentreDistanceAllowance& allowance = *allowances[i];
    const CatalogueIndex::AllowanceLimits limits =
        index.limitsOf(allowance, run.data.centreDistanceAllowances);
    steps.push_back(Run::StockStep{.length = length,
                                   .minTakeUp = limits.minTakeUp,
                                   .minSlackOff = limits.minSlackOff,
                                   .allowance = &allowance});
  }
  auto same = [](double a, double b) {
    return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
  };
  for (std::size_t i = steps.size(); i-- > 0;) {
    Run::StockStep& step = steps[i];
    step.risingTo = i;
    if (i + 1 == steps.size()) continue;
    const Run::StockStep& next = steps[i + 1];
    if (step.length != 0 && next.length != 0 && std::isfinite(step.length) &&
        std::isfinite(next.length) && next.length >= step.length &&
        same(step.minTakeUp, next.minTakeUp) && same(step.minSlackOff, next.minSlackOff)) {
      step.risingTo = next.risingTo;
    }
  }
  run.tables.stock = std::move(steps);
}

void FrictionEngine::offerGrooveCounts(Run& run, const std::vector<double>& driverGrooves,
                                       const std::vector<double>& drivenGrooves,
                                       const Point& desired) {
  BeltDriveXY& drive = run.drive;
  ResultTask& task = run.task;
  const PulleyXY& driver = drive.pulleys.at(0);
  const PulleyXY& driven = drive.pulleys.at(1);
  const double t = drive.belt.theoreticalWidth;
  if (driver.isStandard && driven.isStandard) {
    const FilterResult f = run.sharedNearest(driverGrooves, drivenGrooves, t);
    for (int k = 0; k < f.rhn; ++k) {
      for (int l = 0; l < f.nhn; ++l) {
        firstPass(driverGrooves, drivenGrooves, f.rh - k, f.nh - l, task, drive, desired,
                  run.strict);
      }
    }
  } else if (driver.isStandard) {
    const FilterResult1 f = BeltDriveUtils::filterNearestDimensionIndices(driverGrooves, t);
    for (int k = 0; k < f.highCount; ++k) {
      firstPass(driverGrooves, drivenGrooves, f.highIndex - k, -1, task, drive, desired,
                run.strict);
    }
  } else if (driven.isStandard) {
    const FilterResult1 f = BeltDriveUtils::filterNearestDimensionIndices(drivenGrooves, t);
    for (int k = 0; k < f.highCount; ++k) {
      firstPass(driverGrooves, drivenGrooves, -1, f.highIndex - k, task, drive, desired,
                run.strict);
    }
  } else {
    // The up-rounded count is offered at the position of the list that holds it; a count the
    // list does not hold is not offered.
    const std::optional<int> count = ceilCount(t);
    if (!count) return;
    for (std::size_t i = 0; i < driverGrooves.size(); ++i) {
      if (driverGrooves[i] == *count) {
        firstPass(driverGrooves, drivenGrooves, static_cast<int>(i), 0, task, drive, desired,
                  run.strict);
        break;
      }
    }
  }
}

bool FrictionEngine::travelEndsClear(Run& run) {
  BeltDriveXY& drive = run.drive;
  Belt& belt = drive.belt;
  PulleyXY& adjustable = drive.pulleys.at(static_cast<std::size_t>(belt.adjustableIndex));
  const Point base = *adjustable.origin;
  const double angle = belt.adjustAngle * FrictionMath::kPi / 180;
  const double cx = std::cos(angle);
  const double cy = std::sin(angle);
  bool moved = false;
  auto place = [&](const Point& p) {
    // A fresh point may reuse the block of the one the search rested on.
    run.search->leaveRest();
    adjustable.origin = std::make_shared<Point>(p);
    belt.validate(drive, run.type, run.data);
  };
  auto clearAt = [&](double offset) {
    const Point at{base.x + offset * cx, base.y + offset * cy};
    // Validation there would be undone by the one back at the base: then only measure.
    const bool measureOnly = run.search->leavesNoTrace(drive, at, base);
    if (!measureOnly) {
      place(at);
      moved = true;
    }
    const bool ownFirst = measureOnly && belt.adjustableIndex == 0;
    const bool ownSecond = measureOnly && belt.adjustableIndex == 1;
    run.task.centerDistance = distance(ownFirst ? at : *drive.pulleys.at(0).origin,
                                       ownSecond ? at : *drive.pulleys.at(1).origin);
    if (run.task.centerDistance < 0.55 * run.task.outsideDiameterSum) {
      place(base);
      countRejection(otherReasonsCount);
      if (drive.solutionType == TSolutionType::stSpecific) {
        noteExistingDriveRejection(kSlackOffTakeUpRejection);
      }
      return false;
    }
    return true;
  };
  if (!clearAt(-belt.slackOffAllowance)) return false;
  if (!clearAt(belt.takeUpAllowance)) return false;
  // Never moved, the drive usually still holds what its search recorded as validated here.
  if (!moved && run.search->holdsValidated(drive, base)) {
    run.search->leaveRest();
    return true;
  }
  place(base);
  return true;
}

void FrictionEngine::runPasses(Run& run, int r, int n, const std::vector<double>& driverGrooves,
                               const std::vector<double>& drivenGrooves) {
  BeltDriveXY& drive = run.drive;
  ResultTask& task = run.task;
  const Belt& belt = drive.belt;
  const PulleyXY& driver = drive.pulleys.at(0);
  const PulleyXY& driven = drive.pulleys.at(1);
  const double t = belt.theoreticalWidth;

  auto givenCounts = [&] {
    const std::optional<int> y = ceilCount(t);
    if (!y) {
      countRejection(otherReasonsCount);
      return;
    }
    microOptimization02(*y - 1 >= 1 ? *y - 1 : -1, *y, task, drive, run.data, r, n, run.type,
                        run.strict);
  };
  auto pass = [&](int driverLow, int driverHigh, int drivenLow, int drivenHigh) {
    microOptimization(driverGrooves, drivenGrooves, driverLow, driverHigh, drivenLow, drivenHigh,
                      task, drive, run.data, r, n, run.type, run.strict);
  };

  switch (belt.beltType) {
    case TBeltType::btOptimal:
      givenCounts();
      return;
    case TBeltType::btManual: {
      if (!std::isfinite(belt.beltCount) || std::abs(belt.beltCount) > INT_MAX / 2.0) {
        countRejection(otherReasonsCount);
        return;
      }
      const int c = static_cast<int>(truncToInt(belt.beltCount));
      if (belt.beltCount >= t) {
        microOptimization02(-1, c, task, drive, run.data, r, n, run.type, run.strict);
      } else {
        microOptimization02(c, -1, task, drive, run.data, r, n, run.type, run.strict);
      }
      return;
    }
    case TBeltType::btStandard:
      break;
  }

  if (driver.isStandard && driven.isStandard) {
    const FilterResult f = run.sharedNearest(driverGrooves, drivenGrooves, t);
    for (int j = 0; j < f.rln; ++j) {
      for (int k = 0; k < f.nln; ++k) pass(f.rl - j, -1, f.nl - k, -1);
    }
    for (int j = 0; j < f.rhn; ++j) {
      for (int k = 0; k < f.nhn; ++k) pass(-1, f.rh - j, -1, f.nh - k);
    }
  } else if (driver.isStandard) {
    const FilterResult1 f = BeltDriveUtils::filterNearestDimensionIndices(driverGrooves, t);
    for (int j = 0; j < f.lowCount; ++j) pass(f.lowIndex - j, -1, -1, -1);
    for (int j = 0; j < f.highCount; ++j) pass(-1, f.highIndex - j, -1, -1);
  } else if (driven.isStandard) {
    const FilterResult1 f = BeltDriveUtils::filterNearestDimensionIndices(drivenGrooves, t);
    for (int j = 0; j < f.lowCount; ++j) pass(-1, -1, f.lowIndex - j, -1);
    for (int j = 0; j < f.highCount; ++j) pass(-1, -1, -1, f.highIndex - j);
  } else {
    givenCounts();
  }
}

FrictionMath::TensionInput FrictionEngine::driveTensionInput(const BeltDriveXY& drive) {
  FrictionMath::TensionInput in;
  const Belt& belt = drive.belt;
  in.designPower = belt.designPower;
  in.beltSpeed = belt.speed;
  in.length = belt.length;
  in.count = belt.beltCount;
  for (std::size_t i = 0; i < 2; ++i) {
    in.wrapAngles[i] = drive.pulleys.at(i).arc->angle;
    in.spanLengths[i] = drive.pulleys.at(i).span->length;
  }
  return in;
}

void FrictionEngine::writeTension(const FrictionMath::TensionResult& out, BeltDriveXY& drive) {
  PulleyXY& reference = drive.pulleys.at(static_cast<std::size_t>(out.referencePulley));
  reference.arc->e = out.effectivePull;
  reference.span->t = out.ratioFactor;
  reference.span->c = out.centrifugalTension;
  drive.belt.installationTension = out.installationTension;
  drive.belt.maxInstallationTension = out.maxInstallationTension;
  for (std::size_t i = 0; i < 2; ++i) {
    PulleyXY& pulley = drive.pulleys.at(i);
    pulley.operatingHubLoad =
        Point{out.operatingHubLoad / 1.4142135623730951, out.operatingHubLoad / 1.4142135623730951};
    pulley.installationHubLoad = Point{out.installationHubLoad / 1.4142135623730951,
                                       out.installationHubLoad / 1.4142135623730951};
    pulley.runInHubLoad =
        Point{out.runInHubLoad / 1.4142135623730951, out.runInHubLoad / 1.4142135623730951};
    if (out.spans) {
      SpanXY& span = *pulley.span;
      const FrictionMath::SpanValues& values = (*out.spans)[i];
      span.un = values.un;
      span.nn = values.nn;
      span.q = values.q;
      span.uf = values.uf;
      span.nf = values.nf;
    }
  }
}

double FrictionEngine::margin(double count, const BeltDriveXY& drive, const ResultTask& task) {
  return count * drive.belt.ratedPower / (task.power * drive.pulleys.at(1).serviceFactor->x) - 1;
}

bool FrictionEngine::bandAccepts(double m, bool nanFails) const {
  const bool fails = std::isnan(m) ? nanFails : (m < -0.05 || m > card().bandHigh);
  if (fails) countRejection(serviceFactorCount);
  return !fails;
}

bool FrictionEngine::takeCount(BeltDriveXY& drive, const std::vector<double>& driverGrooves,
                               const std::vector<double>& drivenGrooves, int driverPosition,
                               int drivenPosition) const {
  Belt& belt = drive.belt;
  if (drive.pulleys.at(1).isStandard) {
    if (!inList(drivenGrooves, drivenPosition)) return false;
    belt.beltCount = drivenGrooves[static_cast<std::size_t>(drivenPosition)];
  } else if (drive.pulleys.at(0).isStandard || belt.beltType == TBeltType::btStandard) {
    if (!inList(driverGrooves, driverPosition)) return false;
    belt.beltCount = driverGrooves[static_cast<std::size_t>(driverPosition)];
  }
  return true;
}

FrictionEngine::PulleyOutcome FrictionEngine::acceptPulley(
    BeltDriveXY& drive, int index, const VBeltData& data, int column, int row,
    const BeltDriveType& type, const std::function<void()>& onOutOfRange, const bool& stop) {
  PulleyXY& pulley = drive.pulleys.at(static_cast<std::size_t>(index));
  if (!pulley.isStandard) {
    defaultPulley(pulley, drive, data, type);
    return PulleyOutcome::accepted;
  }
  processPulley(pulley, data, drive, column, row, type);
  validateShaftSize(drive, index, onOutOfRange);
  if (stop) return PulleyOutcome::stopped;
  if (pulley.maxWidth > 0 && pulley.maxWidth < pulley.dWidth) return PulleyOutcome::failed;
  if (!bushingCarries(pulley, drive)) {
    countRejection(index == 0 ? driveRBushingCount : driveNBushingCount);
    return PulleyOutcome::failed;
  }
  return PulleyOutcome::accepted;
}

void FrictionEngine::microOptimization(const std::vector<double>& driverGrooves,
                                       const std::vector<double>& drivenGrooves, int driverLow,
                                       int driverHigh, int drivenLow, int drivenHigh,
                                       ResultTask& task, BeltDriveXY& drive, const VBeltData& data,
                                       int driverRow, int drivenRow, const BeltDriveType& type,
                                       bool strict) {
  bool stop = false;
  auto underBelting = [&] {
    microOptimizationUnderBelting(driverGrooves, drivenGrooves, driverLow, drivenLow, task, drive,
                                  data, driverRow, drivenRow, type, strict);
  };
  auto onOutOfRange = [&] {
    underBelting();
    stop = true;
  };

  if (!takeCount(drive, driverGrooves, drivenGrooves, driverHigh, drivenHigh) ||
      (strict && !bandAccepts(margin(drive.belt.beltCount, drive, task), true))) {
    underBelting();
    return;
  }
  const std::array<std::pair<int, int>, 2> sides{
      {{driverHigh, driverRow}, {drivenHigh, drivenRow}}};
  for (int i = 0; i < 2; ++i) {
    const auto [column, row] = sides[static_cast<std::size_t>(i)];
    const PulleyOutcome outcome =
        acceptPulley(drive, i, data, column, row, type, onOutOfRange, stop);
    if (outcome == PulleyOutcome::stopped) return;
    if (outcome == PulleyOutcome::failed) {
      underBelting();
      return;
    }
  }
  saveResult(task, drive, type);
  underBelting();
}

void FrictionEngine::microOptimizationUnderBelting(const std::vector<double>& driverGrooves,
                                                   const std::vector<double>& drivenGrooves,
                                                   int driverLow, int drivenLow, ResultTask& task,
                                                   BeltDriveXY& drive, const VBeltData& data,
                                                   int driverRow, int drivenRow,
                                                   const BeltDriveType& type, bool strict) {
  bool stop = false;
  auto onOutOfRange = [&] { stop = true; };
  if (!takeCount(drive, driverGrooves, drivenGrooves, driverLow, drivenLow)) return;
  if (strict && !bandAccepts(margin(drive.belt.beltCount, drive, task), false)) return;
  const std::array<std::pair<int, int>, 2> sides{{{driverLow, driverRow}, {drivenLow, drivenRow}}};
  for (int i = 0; i < 2; ++i) {
    const auto [column, row] = sides[static_cast<std::size_t>(i)];
    if (acceptPulley(drive, i, data, column, row, type, onOutOfRange, stop) !=
        PulleyOutcome::accepted) {
      return;
    }
  }
  saveResult(task, drive, type);
}

void FrictionEngine::validateShaftSize(BeltDriveXY& drive, int pulleyIndex,
                                       const std::function<void()>& onOutOfRange) {
  EngineSupport::checkShaftBore(drive.pulleys.at(static_cast<std::size_t>(pulleyIndex)),
                                *shaftData(), onOutOfRange);
}

void FrictionEngine::saveResult(ResultTask& task, BeltDriveXY& drive, const BeltDriveType& type) {
  const std::shared_ptr<const VBeltData> catalogue = lineData();
  const VBeltData& data = *catalogue;
  PulleyXY& driver = drive.pulleys.at(0);
  PulleyXY& driven = drive.pulleys.at(1);
  Belt& belt = drive.belt;
  task.driver = &driver;
  task.driven = &driven;

  const double v = belt.speed;
  const double n = driven.speed;
  const double z = belt.beltCount;

  // The section's widths, speed limit and outside differential, read once per run.
  struct RowFigures {
    double groovePitch = 0;
    double edge = 0;
    double sectionWidth = 0;
    double sectionMaxSpeed = 0;
    double outsideDifferential = 0;
    bool friction = false;
  };
  const auto [groovePitch, edge, sectionWidth, sectionMaxSpeed, outsideDifferential, friction] =
      SectionFigures::of<RowFigures>(data, type, [&] {
        RowFigures f;
        f.outsideDifferential = data.index().outsideDifferential(type.shortName);
        f.friction = BeltDriveUtils::isFriction(type);
        if (const auto* row = SectionRows::first(data.standardPulleyDimensions, type.shortName)) {
          f.groovePitch = parseLenient(row->centreToCentreOfGrooves);
          f.edge = parseLenient(row->edgeOfPulleyToFirstGrooveCentre);
        }
        if (const auto* row = SectionRows::first(data.basicSectionData, type.shortName)) {
          f.sectionWidth = parseLenient(row->sectionWidth);
        }
        if (const auto* row = SectionRows::first(data.maximumBeltSpeed, type.shortName)) {
          f.sectionMaxSpeed = parseLenient(row->maximumBeltSpeed);
        }
        return f;
      });
  const double overall = EngineSupport::overallLength(driver, driven, outsideDifferential);

  driver.thickness = (z - 1) * groovePitch + 2 * edge;
  driven.thickness = driver.thickness;
  belt.width = sectionWidth;
  drive.driveCost = driver.pCosts + driven.pCosts + belt.cost;

  tensioning(type, drive, data);
  energyConsumptionCalculation(type, drive);

  const double actual = z * belt.ratedPower / task.power;
  driven.serviceFactor->x = actual;

  const bool stockItem = belt.beltType == TBeltType::btOptimal || !belt.isStandardLength ||
                         belt.cost == 0 || !driver.isStandard || !driven.isStandard;
  auto eitherFit = [&](const char* fit) { return driven.fit == fit || driver.fit == fit; };
  // Written into this thread's buffer, then copied out at its final size: one allocation per
  // row instead of one for each growth step.
  thread_local std::string warnings;
  warnings.clear();
  auto line = [&](const char* text) {
    warnings += text;
    warnings += '\n';
  };
  const char* highSpeed =
      "Special material/balancing is required due to high belt speed! Please contact your "
      "sprocket/pulley supplier or Velmora technical representative";
  if (driven.speedRatio < 1) line("Speed-up drive!");
  if (eitherFit("MPB") || eitherFit("SLB")) {
    line("# MPB or SLB sprockets have to be bored for shaft or bushing!");
  }
  line("Check shaft lengths!");
  if (requiredServiceFactor - actual >= 0.01) line("Under belting solution!");
  if (stockItem) {
    line(
        "The belt and sprocket may not be a stock item. Contact your sales representative for "
        "availability and lead time!");
  }
  if (!driver.isStandard || !driven.isStandard) line("Taper-lock bush fit not available!");
  if (!belt.isStandardLength) line("Special belt length. Check if available!");
  if (!drive.isElectricMotorStandard || drive.solutionType == TSolutionType::stSpecific) {
    line("Ensure Driver and Driven bearings can handle hub load!");
  }
  line("Drive must be properly aligned to give intended service life!");
  if (eitherFit("FSB")) {
    line(
        "Shaft used in conjunction with finished bores should use ANSI h6 tolerance to achieve "
        "the recommended ANSI class LC2 fit!");
  }
  if (v > 33) line(highSpeed);
  if (v > sectionMaxSpeed) line(highSpeed);

  RowParts parts = rowParts(task, drive, type, data, v, n);
  const bool priced = driver.pCosts != 0 && driven.pCosts != 0 && belt.cost != 0;
  const SpanXY& span = *driver.span;

  // Named in the capture: clang 14 does not capture a structured binding by default.
  EngineSupport::appendRow(results, [&, friction = friction] {
    return SolutionData{
        .beltTypeName = std::move(parts.beltTypeName),
        .beltPartNumber = std::move(parts.beltPartNumber),
        .driveRDiameter = FrictionMath::tenth(driver.diameter),
        .driveNDiameter = FrictionMath::tenth(driven.diameter),
        .driveNSpeed = FrictionMath::rowSpeed(parts.drivenSpeed),
        .beltSpeed = FrictionMath::tenth(v / 0.00508),
        .overallLength = FrictionMath::tenth(overall),
        .annualEnergy = FrictionMath::tenth(drive.annualEnergy),
        .noiseLevel = -1,
        .actualServiceFactor = FrictionMath::tenth(actual),
        .overallWidth = FrictionMath::tenth(BeltDriveUtils::getOverallWidth(drive.pulleys)),
        .bushing = driver.fit + "/" + driven.fit,
        .driveCost = priced ? drive.driveCost : -1,
        .centerDistance = FrictionMath::tenth(distance(*driver.origin, *driven.origin)),
        .isReducedLife = false,
        .beltDriveType = type,
        .power = {task.power, belt.ratedPower},
        .requiredServiceFactor = driver.serviceFactor->x,
        .energyCost = drive.energyCost,
        .operatingHubLoad = {driver.operatingHubLoad.x, driver.operatingHubLoad.y},
        .installationHubLoad = {driver.installationHubLoad.x, driver.installationHubLoad.y},
        .installationTension = {belt.maxInstallationTension, belt.installationTension},
        .tensionForce = {span.nf, span.uf},
        .tensionDeflection = span.q,
        .spanLength = span.length,
        .driveRSpeed = driver.speed,
        .tensionFrequency = {span.nn, span.un},
        .flangeDiameters = {driver.flangeDiameter, driven.flangeDiameter},
        .pulleyWidths = {driver.dWidth, driven.dWidth},
        .beltCountAndWidth = {z, belt.width},
        .pulleyWeights = {driver.weight, driven.weight},
        .shaftSizes = {driver.shaftSize, driven.shaftSize},
        .centerDistanceAllowances = {belt.takeUpAllowance, belt.slackOffAllowance},
        .pitchDiameters = std::nullopt,
        .pulleyPartNames = std::move(parts.pulleyPartNames),
        .isFriction = friction,
        .flangedPulleys = {false, false},
        .warnings = std::string(warnings),
        .sapNumbers = {driver.sap, driven.sap, std::move(parts.beltSap)},
    };
  });
}

}  // namespace quorvane
