/*
 * Keeps one session drive, with the driver pulley at index 0 and the driven pulley at index 1,
 * edits it and runs the belt calculations on it. Edits look up the current belt type and its
 * catalogue and pass both to the drive-editing functions. A calculation has three steps that must
 * run in order: prepare updates the session and copies it, the run works on the copy alone, and
 * finish publishes the rejection counts and rethrows a failure. For an existing drive, finish also
 * puts the run's results back into the session.
 */
#include "quorvane_belt_data/belt_data_manager.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <exception>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "quorvane_belt_data/calculation/belt_drive_utils.h"
#include "quorvane_belt_data/calculation/drive_editing.h"
#include "quorvane_belt_data/calculation/product_line_visitor.h"
#include "quorvane_belt_data/calculation/rejection_counters.h"
#include "quorvane_belt_data/calculation/result_table_generator.h"
#include "quorvane_belt_data/calculation/solution_data.h"
#include "quorvane_belt_data/models/arc_xy.h"
#include "quorvane_belt_data/models/point.h"
#include "quorvane_belt_data/models/pulley_xy.h"
#include "quorvane_belt_data/models/span_xy.h"
#include "quorvane_belt_data/models/tensioner_xy.h"
#include "quorvane_belt_data/provider/belt_data_provider.h"
#include "quorvane_belt_data/util/diagnostics.h"
#include "quorvane_belt_data/util/number_text.h"

namespace quorvane {

namespace {

using BDT = BeltDriveType;

// A fresh pulley with its own points and geometry records; only the driven pulley takes its
// speed from the belt.
PulleyXY defaultPulley(bool isDriver, double diameter) {
  // The origins lie 800 apart, which is the centre distance of a new drive. The serviceFactor
  // point is a pair of factors and not a position: x is the V-belt factor and y the synchronous
  // one, in the order setServiceFactor fills them.
  return PulleyXY(PulleyXY::Params{
      .diameter = diameter,
      .origin = std::make_shared<Point>(Point{isDriver ? 0.0 : 800.0, 0.0}),
      .serviceFactor = std::make_shared<Point>(Point{1.2, 1.7}),
      .calcSpeed = !isDriver,
      .power = 1.0,
      .speed = 1750.0,
      .minSpeed = 3.0,
      .maxSpeed = 3.0,
      .span = std::make_shared<SpanXY>(),
      .arc = std::make_shared<ArcXY>(),
      .tensioner = std::make_shared<TensionerXY>(),
  });
}

bool isSynchronous(const BeltDriveType& type) {
  return ProductLines::isSynchronousLine(type);
}

double hypotDistance(const Point& a, const Point& b) {
  return std::hypot(b.x - a.x, b.y - a.y);
}

// The length search gives up at once where the pulleys overlap (the set-up leaves them at the
// default 800 mm, which two large pulleys exceed), so a colliding adjustable pulley is first put
// clear of the other one, along the centre line, as far from it as both diameters together.
void placeClearForLengthSearch(BeltDriveXY& drive, const BeltDriveType& type,
                               const BaseBeltData& data) {
  // Only a colliding two-pulley drive is changed; in other cases the pulleys stay where they are
  // and the search starts from there.
  if (drive.pulleys.size() != 2 || !drive.belt.isCollision) return;
  const int moving = drive.belt.adjustableIndex;
  if (moving != 0 && moving != 1) return;
  PulleyXY& pulley = drive.pulleys[static_cast<std::size_t>(moving)];
  const Point& fixed = *drive.pulleys[static_cast<std::size_t>(1 - moving)].origin;
  const double dd = std::abs(editingDiameterDifferential(type, data));
  // Touching pulleys are only the sum of the radii apart, so the sum of the diameters leaves a
  // gap. Diameters of 500 and 600 with a differential of 10 give 1120, while the circles would
  // touch at about 550.
  const double clear = drive.pulleys[0].diameter + drive.pulleys[1].diameter + 2 * dd;
  if (!std::isfinite(clear) || clear <= 0) return;
  // The driven pulley goes to the right of the driver and the driver to the left of the driven
  // pulley, so the two keep their sides whichever one moves.
  const Point at{moving == 1 ? fixed.x + clear : fixed.x - clear, fixed.y};
  quorvane::updateCenterDistance(pulley, at, type, drive, data);
}

// A copy of a pulley that shares nothing with it: the engines of a new design must not reach
// the session drive through shared points or geometry records.
PulleyXY detachedCopy(const PulleyXY& pulley) {
  // All five records are dereferenced, so none may be null. Two pulleys that share a record get
  // separate copies here; where the sharing has to survive, RecordTwins is used instead.
  PulleyXY copy = pulley.copyWith(PulleyXY::Changes{
      .origin = std::make_shared<Point>(*pulley.origin),
      .serviceFactor = std::make_shared<Point>(*pulley.serviceFactor),
  });
  copy.span = std::make_shared<SpanXY>(*pulley.span);
  copy.arc = std::make_shared<ArcXY>(*pulley.arc);
  copy.tensioner = std::make_shared<TensionerXY>(*pulley.tensioner);
  return copy;
}

// The session's pulley records and their copies, one copy per record however many pulleys
// share it, so that the copies share among themselves as the session's records do.
class RecordTwins {
 public:
  // Gives `pulley` copies of its records.
  void detach(PulleyXY& pulley) {
    // Origins and service factors go through the same list of points, so a point used in both
    // roles, or by both pulleys, still gets a single copy.
    pulley.origin = copyOf(_points, pulley.origin);
    pulley.serviceFactor = copyOf(_points, pulley.serviceFactor);
    pulley.span = copyOf(_spans, pulley.span);
    pulley.arc = copyOf(_arcs, pulley.arc);
    pulley.tensioner = copyOf(_tensioners, pulley.tensioner);
  }
  // Notes that `copy`'s records are the copies of `original`'s.
  void pair(const PulleyXY& original, const PulleyXY& copy) {
    // Makes no copies: it rebuilds the list of pairs from pulleys that were detached earlier, so
    // that writeBack and reattach can work without the object that detached them.
    note(_points, original.origin, copy.origin);
    note(_points, original.serviceFactor, copy.serviceFactor);
    note(_spans, original.span, copy.span);
    note(_arcs, original.arc, copy.arc);
    note(_tensioners, original.tensioner, copy.tensioner);
  }
  // Every original record takes the values its copy holds now.
  void writeBack() const {
    // Values are assigned into the existing objects and the pointers stay, so everything else that
    // holds one of the session's records sees the new values too.
    write(_points);
    write(_spans);
    write(_arcs);
    write(_tensioners);
  }
  // Where `pulley` holds a copy, it holds the original again.
  void reattach(PulleyXY& pulley) const {
    pulley.origin = originalOf(_points, pulley.origin);
    pulley.serviceFactor = originalOf(_points, pulley.serviceFactor);
    pulley.span = originalOf(_spans, pulley.span);
    pulley.arc = originalOf(_arcs, pulley.arc);
    pulley.tensioner = originalOf(_tensioners, pulley.tensioner);
  }

 private:
  template <typename T>
  using Pairs = std::vector<std::pair<std::shared_ptr<T>, std::shared_ptr<T>>>;

  template <typename T>
  static std::shared_ptr<T> copyOf(Pairs<T>& pairs, const std::shared_ptr<T>& original) {
    // Records are matched by address and not by value: two points with equal coordinates at
    // different addresses get a copy each.
    for (const auto& [from, to] : pairs) {
      if (from == original) return to;
    }
    auto copy = std::make_shared<T>(*original);
    pairs.emplace_back(original, copy);
    return copy;
  }
  template <typename T>
  static void note(Pairs<T>& pairs, const std::shared_ptr<T>& original,
                   const std::shared_ptr<T>& copy) {
    for (const auto& [from, to] : pairs) {
      // A copy is noted once, with the first original it was paired with; later pairs for the same
      // copy are ignored.
      if (to == copy) return;
    }
    pairs.emplace_back(original, copy);
  }
  template <typename T>
  static void write(const Pairs<T>& pairs) {
    for (const auto& [original, copy] : pairs) {
      // A record paired with itself already holds its own values, so there is nothing to assign.
      if (original != copy) *original = *copy;
    }
  }
  template <typename T>
  static std::shared_ptr<T> originalOf(const Pairs<T>& pairs, const std::shared_ptr<T>& record) {
    for (const auto& [original, copy] : pairs) {
      if (copy == record) return original;
    }
    // A record that is not a known copy, such as one put in place during the run, stays with the
    // pulley as it is.
    return record;
  }

  Pairs<Point> _points;
  Pairs<SpanXY> _spans;
  Pairs<ArcXY> _arcs;
  Pairs<TensionerXY> _tensioners;
};

// Order in which selected types are shown and calculated: the QZT wedge sections join the other
// wedge sections and the carbon sections come before the ribbed ones.
const std::array<const BeltDriveType*, 55>& sortOrder() {
  // The position in this array is the sort key. The stated size must match the number of entries:
  // with fewer entries the rest would be null pointers, which _sortBeltDriveList would
  // dereference.
  static const std::array<const BeltDriveType*, 55> order{
      &BDT::stNaClassicalA,  &BDT::stNaClassicalB,  &BDT::stNaClassicalC,  &BDT::stNaClassicalD,
      &BDT::stNaClassicalAX, &BDT::stNaClassicalBX, &BDT::stNaClassicalCX, &BDT::stNaWedge3V,
      &BDT::stNaWedge5V,     &BDT::stNaWedge8V,     &BDT::stNaWedge3VX,    &BDT::stNaWedge5VX,
      &BDT::stNaWedgeQzt3V,  &BDT::stNaWedgeQzt5V,  &BDT::stNaWedgeQzt8V,  &BDT::stNaKaldren3V,
      &BDT::stNaKaldren3VX,  &BDT::stNaKaldren5V,   &BDT::stNaKaldren5VX,  &BDT::stNaKaldren8V,
      &BDT::stNaKaldrenB,    &BDT::stNaKaldrenBX,   &BDT::stNaKaldrenC,    &BDT::stNaKaldrenCX,
      &BDT::stNaKaldrenD,    &BDT::stNaKaldren5VF,  &BDT::stNaKaldren8VF,  &BDT::stNaOlvendSPA,
      &BDT::stNaOlvendSPB,   &BDT::stNaOlvendSPC,   &BDT::stNaOlvendXPZ,   &BDT::stNaOlvendXPA,
      &BDT::stNaOlvendXPB,   &BDT::stNaOlvendXPC,   &BDT::stNaZentorXL,    &BDT::stNaZentorL,
      &BDT::stNaZentorH,     &BDT::stNaZentorXH,    &BDT::stNaZentorXXH,   &BDT::stNaTalvyn5M,
      &BDT::stNaTalvyn8M,    &BDT::stNaTalvyn14M,   &BDT::stNaTalvyn20M,   &BDT::stNaMorvath8M,
      &BDT::stNaMorvath14M,  &BDT::stNaQuessar8M,   &BDT::stNaQuessar14M,  &BDT::stNaBrenzo8XVP,
      &BDT::stNaBrenzo14XVP, &BDT::stNaLumethC8M,   &BDT::stNaLumethC14M,  &BDT::stNaOstrelPJ,
      &BDT::stNaOstrelPK,    &BDT::stNaOstrelPL,    &BDT::stNaOstrelPM,
  };
  return order;
}

}  // namespace

BeltDataManager::BeltDataManager(BeltDriveXY drive, InputConfig config)
    : beltDrive(std::move(drive)), inputConfig(std::move(config)) {
  // The pulleys of the drive passed in are replaced by two default ones, so the session starts
  // with the driver and driven pulley that the other methods expect at indexes 0 and 1.
  beltDrive.pulleys = {defaultPulley(true, 200), defaultPulley(false, 200)};
}

const BeltDriveType& BeltDataManager::_currentBeltType() const {
  const auto& list = inputConfig.beltDriveTypeList;
  // Only the first selected type counts for editing, even when several are selected. initBeltDrive
  // sorts the list before storing it, so that is the type that comes first in sortOrder.
  if (list && !list->empty()) return list->front();
  return BeltDriveType::stDravikA;
}

bool BeltDataManager::loadBeltData(const std::string& key) {
  // Exceptions stop here: a failure is printed as a diagnostic and reported to the caller as
  // false, whatever was thrown.
  try {
    BeltDataProvider::instance().loadAssetData(key);
    return true;
  } catch (const std::exception& e) {
    diagnostics::print(std::string("Loading Belt Failed: ") + e.what());
  } catch (...) {
    diagnostics::print("Loading Belt Failed: unknown error");
  }
  return false;
}

std::shared_ptr<const BaseBeltData> BeltDataManager::_getBaseBeltData(
    const BeltDriveType& type) const {
  // The fallback type reads the V-belt catalogue.
  if (auto catalogue = lineCatalogue(ProductLines::of(type))) return catalogue;
  return lineCatalogue(ProductLine::dravik);
}

double BeltDataManager::_getDDiff(const BeltDriveType& type) const {
  // The differential is 0 for lines that are not friction lines, for a catalogue without a table
  // of differentials and for a section without a row, so callers can add or subtract the result
  // without asking which case they have.
  if (!ProductLines::isFrictionLine(type)) return 0;
  const std::shared_ptr<const BaseBeltData> data = _getBaseBeltData(type);
  if (!data->datumDiameterDifferentials) return 0;
  // Catalogue rows name their section by the type's short name.
  for (const DatumDiameterDifferential& row : *data->datumDiameterDifferentials) {
    if (row.section == type.shortName) return parseLenient(row.datumDiameterDifferential);
  }
  return 0;
}

void BeltDataManager::_sortBeltDriveList(std::vector<BeltDriveType>& list) const {
  // Types missing from the order table sort by the length of the list being sorted.
  const int missingKey = static_cast<int>(list.size());
  auto key = [missingKey](const BeltDriveType& type) {
    const auto& order = sortOrder();
    for (std::size_t i = 0; i < order.size(); ++i) {
      if (*order[i] == type) return static_cast<int>(i);
    }
    return missingKey;
  };
  // A stable sort keeps types with equal keys in the order in which they were selected.
  std::stable_sort(
      list.begin(), list.end(),
      [&key](const BeltDriveType& a, const BeltDriveType& b) { return key(a) < key(b); });
}

BeltDriveXY& BeltDataManager::initBeltDrive(const InitBeltDriveParams& params) {
  const auto& list = params.beltDriveTypeList;
  // Without a selection the session drive is returned as it stands; neither the configuration nor
  // the pulleys are reset.
  if (!list || list->empty()) return beltDrive;
  // The list is reached through a pointer, so this reorders the caller's own list, and inputConfig
  // then refers to that same list. It has to happen before _currentBeltType below, which takes the
  // first entry.
  if (list->size() >= 2) _sortBeltDriveList(*list);
  inputConfig.beltDriveTypeList = list;

  const BeltDriveType type = _currentBeltType();
  double startDiameter = 200;
  if (isSynchronous(type)) {
    // Synchronous pulleys start from a tooth count, so the first diameter is the one the catalogue
    // gives for 32 teeth instead of 200.
    startDiameter = BeltDriveUtils::ntToDiameter(type, *_getBaseBeltData(type), 32);
  }
  PulleyXY driver = defaultPulley(true, startDiameter);
  PulleyXY driven = defaultPulley(false, startDiameter);
  for (PulleyXY* pulley : {&driver, &driven}) {
    pulley->shaftSize = "-1";
    pulley->maxDiameter = 0;
    pulley->flanged = false;
  }
  beltDrive = beltDrive.copyWith({std::move(driver), std::move(driven)},
                                 BeltDriveXY::Changes{.solutionType = params.solutionType});

  // This solution type sizes both pulleys from their speeds and the centre distance and is then
  // done. The other types go on below with set diameters, the driven pulley as the adjustable one
  // and a centre distance of 800.
  if (params.solutionType == TSolutionType::stMultipleGen) {
    _calculateDiameter(type, beltDrive.pulleys[1], beltDrive.pulleys[0], _getDDiff(type));
    return beltDrive;
  }
  const std::shared_ptr<const BaseBeltData> data = _getBaseBeltData(type);
  quorvane::setDiameter(beltDrive.pulleys[0], "200", type, beltDrive, *data, 0);
  quorvane::setDiameter(beltDrive.pulleys[1], "200", type, beltDrive, *data, 1);
  quorvane::updateAdjustableIndex(beltDrive.belt, 1, type, beltDrive, *data);
  quorvane::updateCenterDistance(beltDrive.pulleys[1], Point{800, 0}, type, beltDrive, *data);
  return beltDrive;
}

// Sizes both pulleys from the centre distance and the two speeds. With the differential added, the
// two diameters sum to the distance divided by 0.7, split in inverse proportion to the speeds. For
// a distance of 700, speeds of 3000 and 1000 and no differential, the sum is 1000, so d1 = 1000 *
// 1000 / 4000 = 250 and d2 = 3000 * 250 / 1000 = 750. Tooth rounding can shift d2 afterwards.
void BeltDataManager::_calculateDiameter(const BeltDriveType& type, PulleyXY& driven,
                                         PulleyXY& driver, double dDiff) {
  const std::shared_ptr<const BaseBeltData> data = _getBaseBeltData(type);
  const double span = hypotDistance(*driver.origin, *driven.origin) / 0.7;
  const double nR = driver.speed;
  const double nN = driven.speed;
  // Speeds that add up to 0 give no ratio: a non-finite candidate is not stored, like a
  // non-positive one.
  const double d1 = span * nN / (nR + nN) - dDiff;
  if (std::isfinite(d1) && d1 > 0) {
    driver.diameter = d1;
    // The belt is checked here with the new driver and the old driven diameter, and again below
    // once the driven diameter is stored.
    beltDrive.belt.validate(beltDrive, type, *data);
    const double beltSpeed = nR * (d1 + dDiff) / kBeltSpeedFactor;
    beltDrive.belt.speed = beltSpeed;
    // The speed factor cancels out against the line that computed beltSpeed; what remains is the
    // driver's effective diameter times the speed ratio, less the differential.
    double d2 = beltSpeed * kBeltSpeedFactor / nN - dDiff;
    if (std::isfinite(d2) && d2 > 0) {
      if (isSynchronous(type)) {
        // A synchronous pulley needs a whole number of teeth, so d2 is taken to a tooth count and
        // back to that count's diameter. The lower limit of 1 keeps a very small d2 from asking
        // for 0 teeth.
        const int teeth = std::max(1, BeltDriveUtils::diameterToNT(type, *data, d2));
        d2 = BeltDriveUtils::ntToDiameter(type, *data, teeth);
      }
      driven.diameter = d2;
      beltDrive.belt.validate(beltDrive, type, *data);
    }
  }
  // Callers pass references into beltDrive.pulleys. The braces copy both pulleys before the
  // assignment replaces the list, and after it those references must not be used; each caller
  // therefore returns right away.
  beltDrive = beltDrive.copyWith({driver, driven});
}

BeltDriveXY& BeltDataManager::calculateDiameter(double centerDistance, double drivenSpeed,
                                                double driverSpeed) {
  // The speeds are stored in the configuration as well as in the pulleys, because the calculations
  // are handed a copy of inputConfig together with the drive.
  inputConfig = inputConfig.copyWith(
      InputConfig::Changes{.driveRSpeed = driverSpeed, .driveNSpeed = drivenSpeed});
  const BeltDriveType type = _currentBeltType();
  PulleyXY& driver = beltDrive.pulleys.at(0);
  PulleyXY& driven = beltDrive.pulleys.at(1);
  driver.speed = driverSpeed;
  driven.speed = drivenSpeed;
  // A new point is put in place instead of changing x in the old one, so another holder of the old
  // point does not move with the pulley. The height of the driven pulley is kept.
  driven.origin = std::make_shared<Point>(Point{centerDistance, driven.origin->y});
  beltDrive.belt.validate(beltDrive, type, *_getBaseBeltData(type));
  _calculateDiameter(type, driven, driver, _getDDiff(type));
  return beltDrive;
}

// Moving the driven pulley also resizes the drive: both diameters are worked out again from the
// new distance and the speeds already set. updatePulleyCenterDistance goes through the
// drive-editing function instead.
BeltDriveXY& BeltDataManager::updateCenterDistance(double centerDistance) {
  const BeltDriveType type = _currentBeltType();
  PulleyXY& driven = beltDrive.pulleys.at(1);
  driven.origin = std::make_shared<Point>(Point{centerDistance, driven.origin->y});
  beltDrive.belt.validate(beltDrive, type, *_getBaseBeltData(type));
  _calculateDiameter(type, driven, beltDrive.pulleys.at(0), _getDDiff(type));
  return beltDrive;
}

BeltDriveXY& BeltDataManager::updateDriveRSpeed(double driverSpeed) {
  const BeltDriveType type = _currentBeltType();
  PulleyXY& driver = beltDrive.pulleys.at(0);
  PulleyXY& driven = beltDrive.pulleys.at(1);
  driver.speed = driverSpeed;
  const double dDiff = _getDDiff(type);
  const double beltSpeed = driverSpeed * (driver.diameter + dDiff) / kBeltSpeedFactor;
  beltDrive.belt.speed = beltSpeed;
  const double d2 = beltSpeed * kBeltSpeedFactor / driven.speed - dDiff;
  // With a driver of 200 raised to 3500 against a driven speed of 1750 and no differential, this
  // gives 400. It is an interim value for validate: _calculateDiameter then works out both
  // diameters from the centre distance. A driven speed of 0 gives no finite diameter, and the old
  // one stays.
  if (std::isfinite(d2) && d2 > 0) driven.diameter = d2;
  beltDrive.belt.validate(beltDrive, type, *_getBaseBeltData(type));
  _calculateDiameter(type, driven, driver, dDiff);
  return beltDrive;
}

std::vector<SolutionData> BeltDataManager::calculateResult(const NewDriveInputs& in,
                                                           RunContext& context) {
  return runCalculation(in, context).rows;
}

CalculationRun BeltDataManager::runCalculation(const NewDriveInputs& in, RunContext& context) {
  // The three steps in one call, for callers that do not need to run the middle one separately.
  return finishCalculation(runPreparedCalculation(prepareCalculation(in), context));
}

BeltDataManager::PreparedCalculation BeltDataManager::prepareCalculation(const NewDriveInputs& in) {
  // Both pulleys are flanged for these two solution types and unflanged for the others, whatever
  // was set on them before.
  const bool flanged = beltDrive.solutionType == TSolutionType::stMultipleGen ||
                       beltDrive.solutionType == TSolutionType::stMultiplePos;
  // Only the exact text "In" selects SAE shafts; other texts, an empty one included, count as
  // metric.
  const TShaftType shaftType = in.shaftUnit == "In" ? TShaftType::stSAE : TShaftType::stMetric;
  // The driver also carries the tolerances of the driven speed as its minSpeed and maxSpeed, the
  // same values as the driven pulley. Its origin is not among the changes, while the driven pulley
  // is placed at the entered centre distance.
  PulleyXY driver = beltDrive.pulleys.at(0).copyWith(PulleyXY::Changes{
      .flanged = flanged,
      .maxDiameter = in.driverMaxDiameter,
      .maxSpeed = in.drivenSpeedPlusTolerance,
      .maxWidth = in.driverMaxWidth,
      .minSpeed = in.drivenSpeedMinusTolerance,
      .power = in.power,
      .serviceFactor = std::make_shared<Point>(Point{in.vBeltServiceFactor, in.syncServiceFactor}),
      .shaftSize = in.driverShaftSize,
      .shaftType = shaftType,
      .speed = in.driverSpeed,
  });
  PulleyXY driven = beltDrive.pulleys.at(1).copyWith(PulleyXY::Changes{
      .flanged = flanged,
      .maxDiameter = in.drivenMaxDiameter,
      .maxSpeed = in.drivenSpeedPlusTolerance,
      .maxWidth = in.drivenMaxWidth,
      .minSpeed = in.drivenSpeedMinusTolerance,
      .origin = std::make_shared<Point>(Point{in.centreDistance, 0}),
      .power = in.power,
      .serviceFactor = std::make_shared<Point>(Point{in.vBeltServiceFactor, in.syncServiceFactor}),
      .shaftSize = in.drivenShaftSize,
      .shaftType = shaftType,
      .speed = in.drivenSpeed,
  });
  // Take-up travel becomes the upper limit and installation travel the lower one. The belt is
  // built new, so fields not named here start from their defaults and not from the previous belt.
  Belt belt{
      .adjustableIndex = 1,
      .beltType = TBeltType::btStandard,
      .upperLimit = in.takeUpTravel,
      .lowerLimit = in.installationTravel,
  };
  beltDrive.updateProperties(std::move(belt), in.motorStandard,
                             {std::move(driver), std::move(driven)}, in.energyCost, in.hoursPerWeek,
                             in.weeksPerYear);

  BeltDriveXY copy = beltDrive.clone();
  // Every pulley gets its own records, so the run cannot change the session through them. Nothing
  // has to find its way back either: finishCalculation only returns the rows and counts.
  for (PulleyXY& pulley : copy.pulleys) pulley = detachedCopy(pulley);
  return PreparedCalculation{inputConfig, std::move(copy)};
}

BeltDataManager::CalculationEnd BeltDataManager::runPreparedCalculation(
    PreparedCalculation prepared, RunContext& context) {
  ResultTableGenerator generator(std::move(prepared.inputConfig), std::move(prepared.beltDrive),
                                 context);
  generator.detached = true;
  CalculationEnd ended;
  try {
    ended.run = generator.runCalculation();
  } catch (...) {
    // The exception is kept instead of passed on, so that the counts gathered up to the failure
    // reach finishCalculation. They are read from the generator because ended.run was never
    // assigned.
    ended.failure = std::current_exception();
    ended.run.counts = generator.counts;
  }
  return ended;
}

CalculationRun BeltDataManager::finishCalculation(CalculationEnd ended) {
  // Published before the rethrow, so the counts of a failed run are reported too.
  publishRejectionCounts(ended.run.counts);
  if (ended.failure) std::rethrow_exception(ended.failure);
  // `ended.run` is a member and not a local variable, so without std::move the return would copy
  // the rows.
  return std::move(ended.run);
}

std::vector<SolutionData> BeltDataManager::calculateExistingSolutionResults(
    bool strict, double vBeltServiceFactor, double syncServiceFactor, RunContext& context) {
  return runExistingSolution(strict, vBeltServiceFactor, syncServiceFactor, context).rows;
}

CalculationRun BeltDataManager::runExistingSolution(bool strict, double vBeltServiceFactor,
                                                    double syncServiceFactor, RunContext& context) {
  return finishExistingSolution(runPreparedExistingSolution(
      prepareExistingSolution(strict, vBeltServiceFactor, syncServiceFactor), context));
}

BeltDataManager::PreparedExistingSolution BeltDataManager::prepareExistingSolution(
    bool strict, double vBeltServiceFactor, double syncServiceFactor) {
  // Changes the session itself and not only the copy, so the factors stay in force after the run.
  // It has to come before the copy is taken.
  setServiceFactor(vBeltServiceFactor, syncServiceFactor);
  BeltDriveXY copy = beltDrive;
  RecordTwins twins;
  // Copying the drive copies only the pointers to its records; this step gives the copy records of
  // its own. The pairs are dropped with `twins`, and finishExistingSolution rebuilds them from the
  // pulleys in `started`.
  for (PulleyXY& pulley : copy.pulleys) twins.detach(pulley);
  return PreparedExistingSolution{inputConfig, std::move(copy), strict};
}

BeltDataManager::ExistingSolutionRun BeltDataManager::runPreparedExistingSolution(
    PreparedExistingSolution prepared, RunContext& context) {
  ResultTableGenerator generator(std::move(prepared.inputConfig), std::move(prepared.beltDrive),
                                 context);
  generator.detached = true;
  ExistingSolutionRun ended;
  // Taken before the run, but the pulleys hold their records by pointer: after the run these still
  // lead to the very records the engines started with, now with changed values. That is how
  // finishExistingSolution finds both the copy's identity and its results.
  ended.started = generator.beltDrive.pulleys;
  try {
    ended.run = generator.runExistingSolution(prepared.strict);
  } catch (...) {
    ended.failure = std::current_exception();
    ended.run.counts = generator.counts;
  }
  // Read after a failure as well, so changes made up to that point also reach the session.
  ended.pulleys = generator.beltDrive.pulleys;
  return ended;
}

CalculationRun BeltDataManager::finishExistingSolution(ExistingSolutionRun ended) {
  // The engines worked on copies of the session's records: their values go back into the
  // session's own records, and a pulley that still holds a copy holds the session's record
  // again, as if the engines had worked on the session's pulleys themselves.
  RecordTwins twins;
  // Pulleys are paired by index, so the session must keep its pulleys and their records in place
  // between prepare and finish. The pairing reads the session's records and therefore has to come
  // before beltDrive.pulleys is replaced below.
  for (std::size_t i = 0; i < ended.started.size() && i < beltDrive.pulleys.size(); ++i) {
    twins.pair(beltDrive.pulleys[i], ended.started[i]);
  }
  twins.writeBack();
  for (PulleyXY& pulley : ended.pulleys) twins.reattach(pulley);
  // The session takes the run's pulleys before a failure is rethrown, so a caller that catches the
  // exception finds the drive as the run left it.
  beltDrive.pulleys = std::move(ended.pulleys);
  publishRejectionCounts(ended.run.counts);
  if (ended.failure) std::rethrow_exception(ended.failure);
  return std::move(ended.run);
}

void BeltDataManager::setPowerLoad(double power) {
  for (PulleyXY& pulley : beltDrive.pulleys) pulley.power = power;
}

void BeltDataManager::setServiceFactor(double vBeltServiceFactor, double syncServiceFactor) {
  for (PulleyXY& pulley : beltDrive.pulleys) {
    // Each pulley gets its own new point, so a later change to the factors of one does not reach
    // the other.
    pulley.serviceFactor = std::make_shared<Point>(Point{vBeltServiceFactor, syncServiceFactor});
  }
}

void BeltDataManager::setDriveDirection(TDDirectionType direction) {
  for (PulleyXY& pulley : beltDrive.pulleys) pulley.directionType = direction;
}

bool BeltDataManager::setDriveRFlanged(bool flanged) {
  beltDrive.pulleys.at(0).flanged = flanged;
  return flanged;
}

bool BeltDataManager::setDriveNFlanged(bool flanged) {
  beltDrive.pulleys.at(1).flanged = flanged;
  return flanged;
}

void BeltDataManager::setDriveRSpeed(double driverSpeed) {
  const BeltDriveType type = _currentBeltType();
  // Hands the new speed to the drive-editing function, whereas updateDriveRSpeed sizes the pulleys
  // again through _calculateDiameter.
  quorvane::setSpeed(beltDrive.pulleys.at(0), type, *_getBaseBeltData(type), beltDrive,
                     driverSpeed);
}

void BeltDataManager::setDriveDiameterTeeth(bool isDriver, double value) {
  const BeltDriveType type = _currentBeltType();
  const int index = isDriver ? 0 : 1;
  // The editing function takes the size as text, so the number is formatted first. The index tells
  // it which of the two pulleys is being changed.
  quorvane::setDiameter(beltDrive.pulleys.at(static_cast<std::size_t>(index)), formatDouble(value),
                        type, beltDrive, *_getBaseBeltData(type), index);
}

void BeltDataManager::setBeltWidthGroove(const std::string& choice) {
  quorvane::setCurrentComboWidthGroove(choice, _currentBeltType(), beltDrive);
}

void BeltDataManager::setBeltLength(const std::string& length) {
  const BeltDriveType type = _currentBeltType();
  const std::shared_ptr<const BaseBeltData> data = _getBaseBeltData(type);
  if (beltDrive.belt.adjustableIndex == 1) placeClearForLengthSearch(beltDrive, type, *data);
  // Read after the pulley may have been put clear, so the search starts from the new place. It is
  // a copy, so the start stays fixed while the search moves the pulley.
  const Point start = *beltDrive.pulleys.at(1).origin;
  quorvane::setBeltLength(length, type, beltDrive, *data, start);
}

void BeltDataManager::updatePulleyCenterDistance(double centerDistance) {
  const BeltDriveType type = _currentBeltType();
  // Puts the driven pulley on the line y = 0, while updateCenterDistance keeps its height.
  quorvane::updateCenterDistance(beltDrive.pulleys.at(1), Point{centerDistance, 0}, type, beltDrive,
                                 *_getBaseBeltData(type));
}

void BeltDataManager::setAdjustablePulley(int index) {
  const BeltDriveType type = _currentBeltType();
  quorvane::updateAdjustableIndex(beltDrive.belt, index, type, beltDrive, *_getBaseBeltData(type));
}

std::vector<std::string> BeltDataManager::getBeltLengthList() {
  const BeltDriveType type = _currentBeltType();
  return quorvane::getBeltLengthList(type, *_getBaseBeltData(type));
}

std::vector<std::string> BeltDataManager::getBeltWidthGrooveList() {
  const BeltDriveType type = _currentBeltType();
  return quorvane::getGrooveWidthComboList(type, *_getBaseBeltData(type));
}

std::vector<std::string> BeltDataManager::getDriveDiameterList(int index) {
  const BeltDriveType type = _currentBeltType();
  const std::vector<std::string> all =
      quorvane::getPulleyDiameterList(beltDrive.pulleys.at(static_cast<std::size_t>(index)), index,
                                      type, beltDrive, *_getBaseBeltData(type));
  std::vector<std::string> unique;
  std::set<std::string> seen;
  for (const std::string& text : all) {
    // insert reports whether the text is new, so the first of equal entries stays and the
    // catalogue order is kept: "9", "10", "9" gives "9", "10". The set alone would sort them as
    // text, with "10" first.
    if (seen.insert(text).second) unique.push_back(text);
  }
  return unique;
}

// Writes a full set of inputs for an existing drive into the session and returns it. The order
// matters: common values and diameters first, then the belt width, and the position last, since
// the centre distance or belt length is applied to pulleys that already have their sizes.
BeltDriveXY& BeltDataManager::getBeltDriveData(const ExistingDriveInputs& in) {
  const BeltDriveType type = _currentBeltType();
  const std::shared_ptr<const BaseBeltData> data = _getBaseBeltData(type);
  for (PulleyXY& pulley : beltDrive.pulleys) {
    pulley.flanged = in.flanged;
    pulley.directionType =
        in.clockwise ? TDDirectionType::dtClockwise : TDDirectionType::dtAntiClockwise;
    pulley.power = in.power;
    pulley.serviceFactor =
        std::make_shared<Point>(Point{in.vBeltServiceFactor, in.syncServiceFactor});
  }
  beltDrive.energyCost = in.energyCost;
  beltDrive.hoursPerWeek = in.hoursPerWeek;
  beltDrive.weeksPerYear = in.weeksPerYear;

  quorvane::setDiameter(beltDrive.pulleys.at(0), formatDouble(in.driverDiameter), type, beltDrive,
                        *data, 0);
  quorvane::setDiameter(beltDrive.pulleys.at(1), formatDouble(in.drivenDiameter), type, beltDrive,
                        *data, 1);
  quorvane::refreshSpeed(beltDrive.pulleys.at(0), type, *data, beltDrive);
  // Set a second time because refreshSpeed has worked on the drive in between; the steps below
  // then start from the entered driven diameter.
  quorvane::setDiameter(beltDrive.pulleys.at(1), formatDouble(in.drivenDiameter), type, beltDrive,
                        *data, 1);
  // The driven pulley is the adjustable one while the sizes and width are set up, whatever the
  // input says. If the driver is to move, the index changes to 0 further down.
  quorvane::updateAdjustableIndex(beltDrive.belt, 1, type, beltDrive, *data);
  quorvane::setCurrentComboWidthGroove(in.widthGroove, type, beltDrive);

  const int adjustable = in.drivenAdjustable ? 1 : 0;
  PulleyXY& moving = beltDrive.pulleys.at(static_cast<std::size_t>(adjustable));
  if (in.dimensionKey == "centerDistance") {
    // "NaN" and "Infinity" read as numbers but are no distance: they count as 0 like any
    // other text that is not a number.
    double centerDistance = parseLenient(in.dimensionValue);
    if (!std::isfinite(centerDistance)) centerDistance = 0;
    Point target{centerDistance, 0};
    if (adjustable == 0) {
      // The driver moves: put it the entered distance to the left of the driven pulley, so the
      // drive ends with that centre distance wherever the driven pulley stands.
      const Point& fixed = *beltDrive.pulleys.at(1).origin;
      // With the driven pulley at x = 800 and an entered distance of 600, the driver goes to x =
      // 200.
      target = Point{fixed.x - centerDistance, fixed.y};
    }
    quorvane::updateCenterDistance(moving, target, type, beltDrive, *data);
  } else {
    // The length search moves the belt's adjustable pulley from the start point: with the driver
    // adjustable it must be the driver that moves, from where it stands, or the driven pulley
    // would be put on top of the driver.
    if (!in.drivenAdjustable) {
      quorvane::updateAdjustableIndex(beltDrive.belt, 0, type, beltDrive, *data);
    }
    // Comes after the adjustable index is settled, because placeClearForLengthSearch moves the
    // pulley which that index names. The start point below is read after this move.
    placeClearForLengthSearch(beltDrive, type, *data);
    const Point start = *moving.origin;
    quorvane::setBeltLength(in.dimensionValue, type, beltDrive, *data, start);
  }
  // On the centre-distance path this is where the driver becomes the adjustable pulley, only after
  // it has been placed. On the length path the index is already 0 and is applied again to the
  // finished drive.
  if (!in.drivenAdjustable) {
    quorvane::updateAdjustableIndex(beltDrive.belt, 0, type, beltDrive, *data);
  }
  return beltDrive;
}

bool BeltDataManager::isStockBeltLengthInch() const {
  const auto& list = inputConfig.beltDriveTypeList;
  // With nothing selected the answer is false; the fallback type of _currentBeltType is not asked.
  if (!list || list->empty()) return false;
  const BeltDriveType& type = list->front();
  return ProductLines::lengthsInInches(type);
}

bool BeltDataManager::isClassicalExistingSelected() const {
  const auto& list = inputConfig.beltDriveTypeList;
  if (!list || list->empty()) return false;
  // Looks at the first selected type only, so in a mixed selection the sort order decides the
  // answer.
  return ProductLines::isClassicalVBelt(list->front());
}

std::vector<BeltType> BeltDataManager::loadSynchronousBeltList() const {
  using D = BeltDesignType;
  // Synchronous groups have no category, hence std::nullopt, and are told apart by their design
  // type. A type added here also needs a place in sortOrder, or it is sorted by the key for
  // missing types.
  return {
      {std::nullopt, D::quessar, {BDT::stNaQuessar8M, BDT::stNaQuessar14M}, false},
      {std::nullopt, D::syncCarbon, {BDT::stNaLumethC8M, BDT::stNaLumethC14M}, false},
      {std::nullopt, D::brenzo, {BDT::stNaBrenzo8XVP, BDT::stNaBrenzo14XVP}, false},
      {std::nullopt,
       D::talvyn,
       {BDT::stNaTalvyn5M, BDT::stNaTalvyn8M, BDT::stNaTalvyn14M, BDT::stNaTalvyn20M},
       false},
      {std::nullopt, D::morvath, {BDT::stNaMorvath8M, BDT::stNaMorvath14M}, true},
      {std::nullopt,
       D::zentor,
       {BDT::stNaZentorXL, BDT::stNaZentorL, BDT::stNaZentorH, BDT::stNaZentorXH,
        BDT::stNaZentorXXH},
       false},
  };
}

std::vector<BeltType> BeltDataManager::loadVBeltTypeList() const {
  using C = BeltCategory;
  using D = BeltDesignType;
  // Category and design together do not identify a group: kaldrenDrenwick with bandedJoined
  // appears twice, once for BX and CX and once for 3VX and 5VX. The three QZT wedge sections have
  // a place in sortOrder but belong to no group here.
  return {
      {C::vornPlus,
       D::classical,
       {BDT::stNaClassicalA, BDT::stNaClassicalB, BDT::stNaClassicalC, BDT::stNaClassicalD},
       false},
      {C::dravikCogged,
       D::classical,
       {BDT::stNaClassicalAX, BDT::stNaClassicalBX, BDT::stNaClassicalCX},
       false},
      {C::vornWedge, D::wedgeNarrow, {BDT::stNaWedge3V, BDT::stNaWedge5V, BDT::stNaWedge8V}, false},
      {C::cogged, D::wedgeNarrow, {BDT::stNaWedge3VX, BDT::stNaWedge5VX}, false},
      {C::vornKaldren,
       D::bandedJoined,
       {BDT::stNaKaldrenB, BDT::stNaKaldrenC, BDT::stNaKaldrenD},
       false},
      {C::kaldrenDrenwick, D::bandedJoined, {BDT::stNaKaldrenBX, BDT::stNaKaldrenCX}, false},
      {C::vornWedgeKaldren,
       D::bandedJoined,
       {BDT::stNaKaldren3V, BDT::stNaKaldren5V, BDT::stNaKaldren8V},
       false},
      {C::kaldrenDrenwick, D::bandedJoined, {BDT::stNaKaldren3VX, BDT::stNaKaldren5VX}, false},
      {C::kaldrenPlus, D::bandedJoined, {BDT::stNaKaldren5VF, BDT::stNaKaldren8VF}, false},
      {C::metric, D::metric, {BDT::stNaOlvendSPA, BDT::stNaOlvendSPB, BDT::stNaOlvendSPC}, false},
      {C::cogged,
       D::metric,
       {BDT::stNaOlvendXPZ, BDT::stNaOlvendXPA, BDT::stNaOlvendXPB, BDT::stNaOlvendXPC},
       false},
      {C::ostrel,
       D::ostrel,
       {BDT::stNaOstrelPJ, BDT::stNaOstrelPK, BDT::stNaOstrelPL, BDT::stNaOstrelPM},
       false},
  };
}

}  // namespace quorvane
