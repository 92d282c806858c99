#pragma once

// The shared algorithm of the synchronous belt engines: candidate search, length choice, width
// passes, pulley details, result row and tensioning. A line supplies its catalogue, accessors,
// rating and noise formulas by overriding the hooks below and its constants and switches on its
// card (`card()`); everything else is common, so further synchronous lines reuse it without a
// copy.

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

class SyncBeltData;
class ShaftData;
class RunContext;
struct BasicSectionDatum;
struct CentreDistanceAllowance;

// Motor-standard minimum of the driver in new designs with the motor-standard flag set.
void setMinDiameter(BeltDriveXY& drive);

// Annual energy cost of the drive from its energy inputs, driver power and efficiency.
void energyConsumptionCalculation(const BeltDriveType& type, BeltDriveXY& drive);

class SynchronousEngine {
 public:
  virtual ~SynchronousEngine() = default;

  // The line's constants and switches.
  virtual const SynchronousLineCard& card() const = 0;

  std::vector<SolutionData> results;                 // rows of the last run
  std::optional<Tuple2<bool, bool>> flangedAtStart;  // (driver, driven) flags
  double requiredServiceFactor = 0;

  // The engine entry: all accepted candidates of one belt type end up in `results`. The run
  // takes its accelerator, kept figures and test shaft catalogue from `context`; called by itself
  // (without one) the engine runs with a context of its own.
  void calculateResults(const BeltDriveType& type, BeltDriveXY& drive, ResultTask& task,
                        const PulleyXY& drivenTemplate, bool strict);
  virtual void calculateResults(const BeltDriveType& type, BeltDriveXY& drive, ResultTask& task,
                                const PulleyXY& drivenTemplate, bool strict, RunContext& context);

  int getMinStdDiameterIndex(const SyncBeltData& beltData, const BeltDriveType& type,
                             const BeltDriveXY& drive, double minDiameter) const;
  int getMaxStdDiameterIndex(const SyncBeltData& beltData, const BeltDriveType& type,
                             const BeltDriveXY& drive, double maxDiameter) const;

  // Length choice: judges one width at the stock length the belt was just moved to.
  void initialMicroOptimization(const std::vector<double>& driverWidths,
                                const std::vector<double>& drivenWidths, int driverIndex,
                                int drivenIndex, ResultTask& task, BeltDriveXY& drive,
                                const Point& templateOrigin, const BeltDriveType& type,
                                bool strict);
  // The same with the minimum slack-off of the length in hand (read only by strict runs).
  void initialMicroOptimization(const std::vector<double>& driverWidths,
                                const std::vector<double>& drivenWidths, int driverIndex,
                                int drivenIndex, ResultTask& task, BeltDriveXY& drive,
                                const Point& templateOrigin, const BeltDriveType& type, bool strict,
                                double minSlackOff);

  // High-side pass, followed by exactly one low-side pass.
  void microOptimization(const std::vector<double>& driverWidths,
                         const std::vector<double>& drivenWidths, int driverLow, int driverHigh,
                         int drivenLow, int drivenHigh, ResultTask& task, BeltDriveXY& drive,
                         const SyncBeltData& beltData, int driverRow, int drivenRow,
                         const BeltDriveType& type, bool strict);
  void microOptimizationUnderBelting(const std::vector<double>& driverWidths,
                                     const std::vector<double>& drivenWidths, int driverLow,
                                     int drivenLow, ResultTask& task, BeltDriveXY& drive,
                                     const SyncBeltData& beltData, int driverRow, int drivenRow,
                                     const BeltDriveType& type, bool strict);
  // Manual-width pass over every catalogue column carrying the belt's width.
  void microOptimization02(ResultTask& task, BeltDriveXY& drive, const SyncBeltData& beltData,
                           int driverRow, int drivenRow, double margin, const BeltDriveType& type,
                           bool strict);

  virtual void _processDrive(PulleyXY& pulley, const SyncBeltData& beltData, BeltDriveXY& drive,
                             int column, int row, const BeltDriveType& type);
  void validateShaftSize(BeltDriveXY& drive, int pulleyIndex,
                         const std::function<void()>& onOutOfRange);
  virtual void _setDefaultDriveValues(PulleyXY& pulley, BeltDriveXY& drive);

  // Completes the candidate and appends its row (a line may gate the save).
  virtual void saveResult(ResultTask& task, BeltDriveXY& drive, const BeltDriveType& type);
  void tensioning(const BeltDriveType& type, BeltDriveXY& drive, const ResultTask& task,
                  const SyncBeltData& beltData);

  // Line formulas.
  virtual bool theoreticalCalculation(BeltDriveXY& drive, Belt& belt, const SyncBeltData& beltData,
                                      const BeltDriveType& type) = 0;
  virtual void powerRatingCalculation(BeltDriveXY& drive, const BeltDriveType& type) = 0;
  virtual void noiseCalculation(const BeltDriveType& type, BeltDriveXY& drive) = 0;

 protected:
  // Line settings and catalogue accessors.
  virtual std::shared_ptr<const SyncBeltData> lineData() const = 0;
  RunCatalogues<SyncBeltData> run_;
  virtual const std::vector<BeltDriveType>& lineBelts() const = 0;
  virtual const CentreDistanceAllowance& getCDALim(const BeltDriveType& type,
                                                   const SyncBeltData& beltData, double length,
                                                   double fallbackLength) const = 0;
  virtual double getCosts(const BeltDriveType& type, const SyncBeltData& beltData, double length,
                          double width) const = 0;
  virtual std::string getBeltSAPNumber(const BeltDriveType& type, const SyncBeltData& beltData,
                                       double length, double width) const = 0;
  virtual std::string getShortName(const BeltDriveType& type, double width) const = 0;
  virtual int diameterToNt(const BeltDriveType& type, const SyncBeltData& beltData,
                           double diameter) const = 0;
  virtual double getSPDim(const BeltDriveType& type, const SyncBeltData& beltData,
                          double width) const = 0;
  virtual std::shared_ptr<const ShaftData> shaftData() const;

  // Points where other synchronous lines differ; the defaults are this shape's behaviour.
  // A candidate the line does not offer leaves no row and changes nothing.
  virtual bool offersRow(const BeltDriveType& type, const SyncBeltData& beltData,
                         const Belt& belt) const;
  // A line-specific warning line written right after the bore line ("" for none).
  virtual std::string lineWarning(const BeltDriveType& type, const Belt& belt) const;

  // Extension points of the lines that check bushings and finished bores; the defaults keep
  // the first-shape behaviour.
  // Shaft test of a standard pulley just filled from entry `column` of row `row`.
  virtual void checkShaft(BeltDriveXY& drive, int pulleyIndex, int row, int column,
                          const BeltDriveType& type, const std::function<void()>& onOutOfRange);
  // A catalogue pulley entry the line never uses; `manualPass` selects how a given shaft size is
  // recognised.
  virtual bool excludedEntry(const PulleyXY& /*pulley*/, bool /*manualPass*/) const {
    return false;
  }

 private:
  // Whether the candidate makes a row at all: one the line offers (an existing drive's other
  // candidate notes why not), with the values the row rounds finite (else counted).
  bool takesRow(const BeltDriveXY& drive, const BeltDriveType& type,
                const SyncBeltData& data) const;
  // The warning lines of the completed candidate's row, each ended by a line break, into
  // `warnings`; `actual` is the service factor the candidate reaches.
  void writeRowWarnings(std::string& warnings, const BeltDriveXY& drive, const ResultTask& task,
                        const BeltDriveType& type, double actual, double sectionMaxSpeed,
                        bool reducedLife) const;
  struct SearchRun;
  // Writes the pair's diameters, ratio and speed; false when the pair is dropped before that.
  bool placeCandidate(SearchRun& run, int r, int n);
  // Counts, without placing them, the pairs of catalogue pulleys from (r, n) on whose speed
  // misses the window; the first pair after them, or last + 1.
  int skipPairsMissingWindow(SearchRun& run, int r, int n, int last);
  void evaluateCandidate(SearchRun& run, int r, int n);
  // The steps of evaluateCandidate, in order; each but the last false (the candidate counted
  // and dropped) when the candidate goes no further. The speed window, the centre distance and
  // the belt speeds:
  bool keepsSpeedAndCentre(SearchRun& run);
  // The design power and the strict selection chart:
  bool takesDesignPower(SearchRun& run);
  // The stock length of a new design, or an existing drive's length within its travel:
  bool reachesLength(SearchRun& run, int flangeCase, const std::vector<double>& driverWidths,
                     const std::vector<double>& drivenWidths);
  // The clearance of the adjustable pulley at both travel ends:
  bool clearsTravelEnds(SearchRun& run, int flangeCase);
  // The belt's rating and the teeth in mesh:
  bool ratesWithTeethInMesh(SearchRun& run);
  // The rows of the candidate by its width mode.
  void offerRows(SearchRun& run, int r, int n, const std::vector<double>& driverWidths,
                 const std::vector<double>& drivenWidths);
  // The stock length of a new design's pair (chooseStockLength of stock_length_choice.h).
  bool chooseNewDesignLength(SearchRun& run, int flangeCase,
                             const std::vector<double>& driverWidths,
                             const std::vector<double>& drivenWidths);
  // Reads the allowances of the section's stock lengths into the run's tables.
  void readStockAllowances(SearchRun& run) const;
  // The widths tried at the stock length at `stockIndex` (of `length`) when it fits.
  void offerWidths(SearchRun& run, std::size_t stockIndex, double length,
                   const std::vector<double>& driverWidths,
                   const std::vector<double>& drivenWidths);
  void widthFanOut(SearchRun& run, int r, int n, const std::vector<double>& driverWidths,
                   const std::vector<double>& drivenWidths);
  // Pulley step of the high- and low-side passes; false when the candidate is to be dropped.
  bool pulleyStep(BeltDriveXY& drive, int index, const SyncBeltData& beltData, int column, int row,
                  const BeltDriveType& type, const std::function<void()>& onOutOfRange,
                  const bool& handled, bool strict);
  std::vector<double> standardWidths(const SyncBeltData& beltData, const BeltDriveType& type) const;
};

}  // namespace quorvane
