#pragma once

// The algorithm the V-belt engine and the ribbed belt engine share: candidate search over pulley
// pairs and stock lengths, belt or rib rating, the standard-choice passes, the result row and the
// friction tensioning. Each line supplies its accessors through the hooks below and its columns
// and constants on its card (`card()`); where the two lines differ in substance (given-count
// passes, pulley details) the line class implements the step itself.

#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "quorvane_belt_data/calculation/line_cards.h"
#include "quorvane_belt_data/calculation/result_task.h"
#include "quorvane_belt_data/calculation/run_catalogues.h"
#include "quorvane_belt_data/calculation/solution_data.h"
#include "quorvane_belt_data/models/belt_drive_type.h"
#include "quorvane_belt_data/models/belt_drive_xy.h"
#include "quorvane_belt_data/models/tuples.h"

namespace quorvane {

class VBeltData;
class ShaftData;
class RunContext;
struct RecommendedPulleyDiameter;
struct StandardStockSize;
struct CentreDistanceAllowance;

namespace FrictionMath {

inline constexpr double kPi = 3.141592653589793;

// Halvings of the deflection search before it settles for the deflection reached.
inline constexpr int kDeflectionSearchLimit = 200;

// Constants of one section's rating formula.
struct RatingConstants {
  double k1 = 0, k2 = 0, k3 = 0, k4 = 0, k5 = 0, k6 = 0;
};

// Rating (kW) of one belt or rib: faster shaft speed n (rpm), pitch diameter d of the smaller
// pulley (mm), belt length and base belt length (mm), speed ratio, smaller wrap angle (degrees).
double beltRating(const RatingConstants& k, double n, double d, double length, double baseLength,
                  double speedRatio, double wrapAngle);

// How the span values and reported tensions of a friction drive are formed.
enum class TensionMode {
  ribbed,     // whole-belt tensions, rib mass and modulus times the rib count
  banded,     // whole-band tensions of a joined belt
  single,     // per-belt tensions of one or several single belts
  singleQzt,  // as single, with the run-in factor 1.25 of the QZT wedge sections
  hubOnly     // tensions and hub loads only; the spans keep their values
};

struct TensionInput {
  TensionMode mode = TensionMode::single;
  double designPower = 0;               // kW
  double beltSpeed = 0;                 // m/s
  double length = 0;                    // belt length L, mm
  double diameterDifferential = 0;      // section differential D, mm (L' = L + D pi)
  double count = 0;                     // belts, strands or ribs
  double mass = 0;                      // per belt or rib, kg/m
  double modulus = 0;                   // per belt or rib, N
  std::array<double, 2> wrapAngles{};   // degrees, driver then driven
  std::array<double, 2> spanLengths{};  // mm
};

struct SpanValues {
  double un = 0, nn = 0, q = 0, uf = 0, nf = 0;
};

struct TensionResult {
  int referencePulley = 0;
  double effectivePull = 0;
  double ratioFactor = 0;
  double centrifugalTension = 0;
  double installationTension = 0;     // as reported on the belt
  double maxInstallationTension = 0;  // as reported on the belt
  double operatingHubLoad = 0;        // whole-drive loads
  double installationHubLoad = 0;
  double runInHubLoad = 0;
  std::optional<std::array<SpanValues, 2>> spans;  // none in TensionMode::hubOnly
};

TensionResult tension(const TensionInput& in);

// Mode of a V-belt section by type code.
TensionMode vBeltTensionMode(int code);

// Driven speed of a V-belt row corrected for belt slip under load; the uncorrected speed when
// the correction is not finite.
double loadCorrectedSpeed(double drivenSpeed, double power, double beltSpeed, double count,
                          double modulus);

// Rounded to 0.1 and then to a whole number, both halves away from zero; a value that is not
// finite comes back unchanged.
double rowSpeed(double speed);

// Rounded to 0.1 (halves away from zero); a value that is not finite comes back unchanged.
double tenth(double value);

// A pair's speed ratio and driven speed as the engine keeps them: the ratio rounded to 8
// decimals, then the driver speed over it rounded to 8 decimals.
double pairRatio(double ratio);
double pairSpeed(double driverSpeed, double pairRatio);

// Whether the pair's driven speed (pairSpeed over pairRatio of `ratio`) surely lies outside
// [low, high]: judged on the unrounded quotient with a margin well beyond what the two roundings
// can move it, so most pairs are judged without rounding. False when unsure or not finite.
inline bool surelyOutsideWindow(double low, double high, double driverSpeed, double ratio);

// The same once the bounds and the driver speed are known to be finite (a run of pairs tests
// them once).
inline bool surelyOutsideFiniteWindow(double low, double high, double driverSpeed, double ratio) {
  if (!std::isfinite(ratio) || !(ratio >= 1e-6) || ratio > 1e6) return false;
  const double quotient = driverSpeed / ratio;
  if (!std::isfinite(quotient)) return false;
  // The rounded ratio moves by at most half of 1e-8 plus a last-place step; the quotient by the
  // driver speed times that over both ratios; the rounded speed by half of 1e-8 more. The margin
  // takes twice the first, a relative 1e-12 for the divisions and 1e-7 for the last rounding.
  const double ratioShift = 1e-8 + ratio * 1e-15;
  const double margin = 2 * std::fabs(driverSpeed) * ratioShift / (ratio * (ratio - ratioShift)) +
                        std::fabs(quotient) * 1e-12 + 1e-7;
  return quotient < low - margin || quotient > high + margin;
}

// How many pairs lead a row's run surely outside the finite window: pair k has the ratio
// (drivenDiameters[k] + dd) / driverPitch, and the answer is the first k for which
// surelyOutsideFiniteWindow is false (count if none), with exactly its arithmetic per pair.
int surelyOutsideRun(double low, double high, double driverSpeed, double driverPitch,
                     const double* drivenDiameters, double dd, int count);

inline bool surelyOutsideWindow(double low, double high, double driverSpeed, double ratio) {
  if (!std::isfinite(low) || !std::isfinite(high) || !std::isfinite(driverSpeed)) return false;
  return surelyOutsideFiniteWindow(low, high, driverSpeed, ratio);
}

}  // namespace FrictionMath

class FrictionEngine {
 public:
  virtual ~FrictionEngine() = default;

  // The line's constants and switches.
  virtual const FrictionLineCard& card() const = 0;

  std::vector<SolutionData> results;  // rows of the last run
  double requiredServiceFactor = 0;   // driven pulley's factor x when the run started

  // Catalogues this engine uses instead of the run context's or the loaded ones (tests of one
  // engine); null means the others.
  std::shared_ptr<const VBeltData> catalogueOverride;
  std::shared_ptr<const ShaftData> shaftCatalogueOverride;

  // The engine entry: every accepted candidate of one belt type ends up in `results`. The run
  // takes its accelerator, kept figures and test catalogues from `context`; called by itself
  // (without one) the engine runs with a context of its own.
  void calculateResults(const BeltDriveType& type, BeltDriveXY& drive, ResultTask& task,
                        const PulleyXY& drivenTemplate, bool strict);
  void calculateResults(const BeltDriveType& type, BeltDriveXY& drive, ResultTask& task,
                        const PulleyXY& drivenTemplate, bool strict, RunContext& context);

  int getMinStdDiameterIndex(const VBeltData& beltData, const BeltDriveType& type,
                             const BeltDriveXY& drive, double minDiameter) const;
  int getMaxStdDiameterIndex(const VBeltData& beltData, const BeltDriveType& type,
                             const BeltDriveXY& drive, double maxDiameter) const;

  // Rates one belt or rib; true (with the required count) when the rating is positive.
  bool theoreticalCalculation(BeltDriveXY& drive, Belt& belt, const VBeltData& data,
                              const std::string& section) const;

  // High-side pass, always followed by exactly one low-side pass.
  void microOptimization(const std::vector<double>& driverGrooves,
                         const std::vector<double>& drivenGrooves, int driverLow, int driverHigh,
                         int drivenLow, int drivenHigh, ResultTask& task, BeltDriveXY& drive,
                         const VBeltData& data, int driverRow, int drivenRow,
                         const BeltDriveType& type, bool strict);
  void microOptimizationUnderBelting(const std::vector<double>& driverGrooves,
                                     const std::vector<double>& drivenGrooves, int driverLow,
                                     int drivenLow, ResultTask& task, BeltDriveXY& drive,
                                     const VBeltData& data, int driverRow, int drivenRow,
                                     const BeltDriveType& type, bool strict);

  // Passes for a given count, then for the lower count.
  virtual void microOptimization02(int lowCount, int highCount, ResultTask& task,
                                   BeltDriveXY& drive, const VBeltData& data, int driverRow,
                                   int drivenRow, const BeltDriveType& type, bool strict) = 0;
  virtual void microOptimization02UnderBelting(int lowCount, ResultTask& task, BeltDriveXY& drive,
                                               const VBeltData& data, int driverRow, int drivenRow,
                                               const BeltDriveType& type, bool strict) = 0;

  // Calls onOutOfRange when the pulley's shaft needs a bore outside its bore limits.
  void validateShaftSize(BeltDriveXY& drive, int pulleyIndex,
                         const std::function<void()>& onOutOfRange);

  // Completes the candidate and appends its row.
  void saveResult(ResultTask& task, BeltDriveXY& drive, const BeltDriveType& type);
  virtual void tensioning(const BeltDriveType& type, BeltDriveXY& drive, const VBeltData& data) = 0;

 protected:
  // The line's loaded catalogue.
  virtual std::shared_ptr<const VBeltData> providerData() const = 0;
  std::shared_ptr<const VBeltData> lineData() const;
  std::shared_ptr<const ShaftData> shaftData() const;

  // Standard diameters of the section's recommended rows in file order (datum or first
  // effective diameters), as read at load.
  virtual const std::vector<double>& rowDiameters(const CatalogueIndex::Section& section) const = 0;
  virtual const CentreDistanceAllowance& allowanceFor(const BeltDriveType& type,
                                                      const VBeltData& data, double length,
                                                      double currentLength) const = 0;
  // allowanceFor(type, data, length, 0) of each of `lengths`, in order.
  virtual std::vector<const CentreDistanceAllowance*> allowancesFor(
      const BeltDriveType& type, const VBeltData& data,
      const std::vector<double>& lengths) const = 0;
  virtual void applyMinDiameter(const BeltDriveType& type, BeltDriveXY& drive) = 0;
  // Drops what an earlier engine of the same calculation left in the shared drive.
  virtual void clearLeftovers(BeltDriveXY& /*drive*/) {}
  virtual void firstPass(const std::vector<double>& driverGrooves,
                         const std::vector<double>& drivenGrooves, int driverPosition,
                         int drivenPosition, ResultTask& task, BeltDriveXY& drive,
                         const Point& desiredOrigin, bool strict) = 0;
  virtual void processPulley(PulleyXY& pulley, const VBeltData& data, BeltDriveXY& drive,
                             int column, int row, const BeltDriveType& type) = 0;
  virtual void defaultPulley(PulleyXY& pulley, BeltDriveXY& drive, const VBeltData& data,
                             const BeltDriveType& type) = 0;
  // Whether the pulley's bushing carries the design power (lines without the test: true).
  virtual bool bushingCarries(const PulleyXY& pulley, const BeltDriveXY& drive) const = 0;

  // Result row parts that differ by line.
  struct RowParts {
    std::string beltTypeName;
    std::string beltPartNumber;
    double drivenSpeed = 0;
    std::optional<Tuple2<std::string, std::string>> pulleyPartNames;
    std::string beltSap;
  };
  virtual RowParts rowParts(const ResultTask& task, const BeltDriveXY& drive,
                            const BeltDriveType& type, const VBeltData& data, double beltSpeed,
                            double drivenSpeed) const = 0;

  // The drive's part of a tensioning input: design power, belt speed, length, count, and the
  // wrap angles and span lengths of the two pulleys. The line adds its section's values.
  static FrictionMath::TensionInput driveTensionInput(const BeltDriveXY& drive);

  // Writes a tensioning result into the drive: reference arc and span, belt tensions, the
  // hub loads of both pulleys (x = y = load / sqrt 2) and, when given, the span values.
  static void writeTension(const FrictionMath::TensionResult& out, BeltDriveXY& drive);

  // Service-factor margin of a count against the task's power and the driven factor x.
  static double margin(double count, const BeltDriveXY& drive, const ResultTask& task);
  // Strict band check: false (and counted) when the margin lies outside [-0.05, card().bandHigh];
  // a margin that is not a number fails only when `nanFails`.
  bool bandAccepts(double m, bool nanFails) const;

  // Section rows of the recommended-diameter table.
  static std::vector<const RecommendedPulleyDiameter*> sectionRows(const VBeltData& data,
                                                                   const std::string& section);
  static const RecommendedPulleyDiameter& rowAt(const VBeltData& data, const BeltDriveType& type,
                                                int row);

  // A section's rating figures as the catalogue gives them, read once per run.
  struct SectionRating {
    FrictionMath::RatingConstants k{};
    double baseLength = 0;
    double pitchDifferential = 0;
  };
  SectionRating sectionRating(const VBeltData& data, const std::string& section) const;
  // Rates one belt or rib from the section's figures (see theoreticalCalculation).
  static bool rate(const BeltDriveXY& drive, Belt& belt, const SectionRating& section);

 private:
  RunCatalogues<VBeltData> run_;

  struct Run;
  void evaluatePair(Run& run, int driverRow, int drivenRow);
  // Places the pair's pulleys and returns its speed ratio (the first step of every pair).
  double placePair(Run& run, int driverRow, int drivenRow);
  // The stock length of a new design's pair (chooseStockLength of stock_length_choice.h).
  bool chooseStockLength(Run& run, const std::vector<double>& driverGrooves,
                         const std::vector<double>& drivenGrooves);
  // Reads the section's stock rows into the run's tables.
  void readStockSteps(Run& run) const;
  // The groove counts tried at a stock length that fits, searched from `desired`.
  void offerGrooveCounts(Run& run, const std::vector<double>& driverGrooves,
                         const std::vector<double>& drivenGrooves, const Point& desired);
  bool travelEndsClear(Run& run);
  void runPasses(Run& run, int driverRow, int drivenRow, const std::vector<double>& driverGrooves,
                 const std::vector<double>& drivenGrooves);
  // Step A of the standard-choice passes: false when the needed position is missing.
  bool takeCount(BeltDriveXY& drive, const std::vector<double>& driverGrooves,
                 const std::vector<double>& drivenGrooves, int driverPosition,
                 int drivenPosition) const;
  enum class PulleyOutcome { accepted, stopped, failed };
  PulleyOutcome acceptPulley(BeltDriveXY& drive, int index, const VBeltData& data, int column,
                             int row, const BeltDriveType& type,
                             const std::function<void()>& onOutOfRange, const bool& stop);
};

}  // namespace quorvane
