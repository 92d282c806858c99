// A candidate's tensioning values and its result row: pulley widths, tensions, energy, warnings
// and the row's columns.

#include <cmath>
#include <memory>
#include <string>
#include <utility>

#include "quorvane_belt_data/calculation/belt_drive_utils.h"
#include "quorvane_belt_data/calculation/engine_support.h"
#include "quorvane_belt_data/calculation/friction_engine.h"
#include "quorvane_belt_data/calculation/friction_engine_run.h"
#include "quorvane_belt_data/calculation/section_figures.h"
#include "quorvane_belt_data/calculation/section_rows.h"
#include "quorvane_belt_data/calculation/synchronous_engine.h"
#include "quorvane_belt_data/models/v_belt_data.h"
#include "quorvane_belt_data/util/number_text.h"

namespace quorvane {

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

namespace {

// The section's widths, speed limit and outside differential that a friction row reads.
struct FrictionRowFigures {
  double groovePitch = 0;
  double edge = 0;
  double sectionWidth = 0;
  double sectionMaxSpeed = 0;
  double outsideDifferential = 0;
  bool friction = false;
};

// Read once per run.
FrictionRowFigures frictionRowFigures(const VBeltData& data, const BeltDriveType& type) {
  return SectionFigures::of<FrictionRowFigures>(data, type, [&] {
    FrictionRowFigures f;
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
}

// The warning lines of a friction row, each ended by a line break, into `warnings`. `speed` is
// the belt speed the candidate was rated at; `actual` the service factor it reaches.
void writeFrictionWarnings(std::string& warnings, const BeltDriveXY& drive, double speed,
                           double requiredServiceFactor, double actual, double sectionMaxSpeed) {
  const PulleyXY& driver = drive.pulleys.at(0);
  const PulleyXY& driven = drive.pulleys.at(1);
  const Belt& belt = drive.belt;
  const bool stockItem = belt.beltType == TBeltType::btOptimal || !belt.isStandardLength ||
                         belt.cost == 0 || !driver.isStandard || !driven.isStandard;
  auto eitherFit = [&](const char* fit) { return driven.fit == fit || driver.fit == fit; };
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
  if (speed > 33) line(highSpeed);
  if (speed > sectionMaxSpeed) line(highSpeed);
}

}  // namespace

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
  const FrictionRowFigures figures = frictionRowFigures(data, type);
  const double overall = EngineSupport::overallLength(driver, driven, figures.outsideDifferential);

  // The candidate completed: its pulleys' widths, its cost, tensions and energy, and the service
  // factor it reaches.
  driver.thickness = (z - 1) * figures.groovePitch + 2 * figures.edge;
  driven.thickness = driver.thickness;
  belt.width = figures.sectionWidth;
  drive.driveCost = driver.pCosts + driven.pCosts + belt.cost;
  tensioning(type, drive, data);
  energyConsumptionCalculation(type, drive);
  const double actual = z * belt.ratedPower / task.power;
  driven.serviceFactor->x = actual;

  // Written into this thread's buffer, then copied out at its final size: one allocation per
  // row instead of one for each growth step.
  thread_local std::string warnings;
  writeFrictionWarnings(warnings, drive, v, requiredServiceFactor, actual, figures.sectionMaxSpeed);

  RowParts parts = rowParts(task, drive, type, data, v, n);
  const bool priced = driver.pCosts != 0 && driven.pCosts != 0 && belt.cost != 0;
  const SpanXY& span = *driver.span;

  EngineSupport::appendRow(results, [&] {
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
        .isFriction = figures.friction,
        .flangedPulleys = {false, false},
        .warnings = std::string(warnings),
        .sapNumbers = {driver.sap, driven.sap, std::move(parts.beltSap)},
    };
  });
}

}  // namespace quorvane
