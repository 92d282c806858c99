#pragma once

#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "quorvane_belt_data/calculation/input_config.h"
#include "quorvane_belt_data/calculation/result_table_generator.h"
#include "quorvane_belt_data/models/base_belt_data.h"
#include "quorvane_belt_data/models/belt_drive_type.h"
#include "quorvane_belt_data/models/belt_drive_xy.h"
#include "quorvane_belt_data/models/belt_type.h"
#include "quorvane_belt_data/models/drive_enums.h"
#include "quorvane_belt_data/models/pulley_xy.h"

namespace quorvane {

// The inputs of a new-design calculation, in the order the calculation takes them.
struct NewDriveInputs {
  std::string drivenShaftSize;  // "-1" when unknown
  std::string driverShaftSize;  // "-1" when unknown
  std::string shaftUnit;        // "In": SAE shafts on both pulleys; anything else metric
  bool motorStandard;           // apply the motor standard's minimum driver diameter
  double centreDistance;        // mm
  double drivenSpeed;           // rpm
  double driverSpeed;           // rpm
  double energyCost;            // per kWh
  double hoursPerWeek;
  double takeUpTravel;               // largest centre-distance travel of the adjustable pulley, mm
  double drivenMaxDiameter;          // mm
  double drivenMaxWidth;             // mm
  double driverMaxDiameter;          // mm
  double driverMaxWidth;             // mm
  double drivenSpeedPlusTolerance;   // %
  double installationTravel;         // smallest centre-distance travel of the adjustable pulley, mm
  double drivenSpeedMinusTolerance;  // %
  double power;                      // kW
  double syncServiceFactor;
  double vBeltServiceFactor;
  double weeksPerYear;
};

// The inputs that set up an existing drive, in the order the set-up takes them.
struct ExistingDriveInputs {
  std::string widthGroove;   // "Standard", "Optimal" or a width (synchronous) or groove count
  std::string dimensionKey;  // "centerDistance": the value is a centre distance in mm;
                             // any other key: the value is a belt length text
  std::string dimensionValue;
  bool clockwise;
  bool drivenAdjustable;  // the driven pulley is the adjustable one
  bool flanged;
  double drivenDiameter;  // mm (friction) or tooth count (synchronous)
  double driverDiameter;  // mm (friction) or tooth count (synchronous)
  double energyCost;      // per kWh
  double hoursPerWeek;
  double power;  // kW
  double syncServiceFactor;
  double vBeltServiceFactor;
  double weeksPerYear;
};

// The design session: the one drive every design screen edits and the session's belt selection.
// Pulley 0 of the drive is the driver, pulley 1 the driven pulley. Operations that replace the
// drive return a reference to the session's drive; callers read it afresh after every call.
class BeltDataManager {
 public:
  // Keeps both and gives the drive two default pulleys of 200 mm.
  BeltDataManager(BeltDriveXY drive, InputConfig config);

  BeltDriveXY beltDrive;
  InputConfig inputConfig;

  // Loads every catalogue with the key. Never throws: a failure prints
  // "Loading Belt Failed: " and its cause to the diagnostics sink and gives false.
  bool loadBeltData(const std::string& key);

  struct InitBeltDriveParams {
    // Reordered in place when it holds two or more types, then kept as the selection itself.
    std::shared_ptr<std::vector<BeltDriveType>> beltDriveTypeList{};
    TSolutionType solutionType = TSolutionType::stMultipleGen;
  };
  // A fresh drive for the first selected type: new pulleys (the same belt), starting
  // diameters computed from the speeds for a new design, 200 mm or 200 teeth for an existing
  // drive. An absent or empty list changes nothing.
  BeltDriveXY& initBeltDrive(const InitBeltDriveParams& params);
  BeltDriveXY& initBeltDrive() { return initBeltDrive(InitBeltDriveParams{}); }
  // Speeds and centre distance of a new design, then both diameters from them.
  BeltDriveXY& calculateDiameter(double centerDistance, double drivenSpeed, double driverSpeed);
  BeltDriveXY& updateCenterDistance(double centerDistance);
  BeltDriveXY& updateDriveRSpeed(double driverSpeed);

  // The calculations run with the caller's run context (threads, pool, accelerator, kept
  // figures, test catalogues), which outlives the call.
  // New-design calculation. The session drive takes the inputs; the engines work on an
  // independent copy of it, so the session keeps exactly what the user entered.
  std::vector<SolutionData> calculateResult(const NewDriveInputs& inputs, RunContext& context);
  // Existing-drive calculation on the session's own pulleys: the engines' changes to them stay
  // visible in the session drive afterwards.
  std::vector<SolutionData> calculateExistingSolutionResults(bool strict, double vBeltServiceFactor,
                                                             double syncServiceFactor,
                                                             RunContext& context);
  // The same two calculations with the run's rejection counts beside its rows, as one value.
  CalculationRun runCalculation(const NewDriveInputs& inputs, RunContext& context);
  // runCalculation in three steps, for callers that run the calculation on another thread: the
  // first sets the session drive up as runCalculation does and returns what the calculation
  // reads, as copies that share nothing with the session; the second calculates on those alone
  // and writes nothing process-wide (neither the rejection counters nor the engine singletons),
  // keeping the run's counts also when it throws; the third, back on the session's thread,
  // publishes the counts to the process-wide counters, then returns the run or throws its
  // failure.
  struct PreparedCalculation {
    InputConfig inputConfig;
    BeltDriveXY beltDrive;
  };
  struct CalculationEnd {
    CalculationRun run;  // on a failure: no rows, the counts up to it
    std::exception_ptr failure;
  };
  PreparedCalculation prepareCalculation(const NewDriveInputs& inputs);
  static CalculationEnd runPreparedCalculation(PreparedCalculation prepared, RunContext& context);
  static CalculationRun finishCalculation(CalculationEnd ended);
  CalculationRun runExistingSolution(bool strict, double vBeltServiceFactor,
                                     double syncServiceFactor, RunContext& context);
  // runExistingSolution in three steps, for callers that run the calculation on another thread.
  // The first sets the service factors on the session and returns what the calculation reads, as
  // copies that share nothing with the session (records shared between the session's pulleys
  // stay shared between the copies). The second calculates on those alone, writes nothing
  // process-wide, and keeps, whether it ends or throws, the pulleys the engines left and the
  // run's counts. The third, back on the session's thread with nothing changed in between, gives
  // the session drive those pulleys as runExistingSolution does (the engines' values written into
  // the session's own records), publishes the counts, then returns the run or throws its
  // failure.
  struct PreparedExistingSolution {
    InputConfig inputConfig;
    BeltDriveXY beltDrive;
    bool strict = false;
  };
  struct ExistingSolutionRun {
    CalculationRun run;  // on a failure: no rows, the counts up to it
    std::exception_ptr failure;
    std::vector<PulleyXY> started;  // the copies as the calculation took them
    std::vector<PulleyXY> pulleys;  // the pulleys the engines left
  };
  PreparedExistingSolution prepareExistingSolution(bool strict, double vBeltServiceFactor,
                                                   double syncServiceFactor);
  static ExistingSolutionRun runPreparedExistingSolution(PreparedExistingSolution prepared,
                                                         RunContext& context);
  CalculationRun finishExistingSolution(ExistingSolutionRun ended);

  // Power of both pulleys, kW.
  void setPowerLoad(double power);
  // A new service-factor point on each pulley: x for friction belts, y for synchronous belts.
  void setServiceFactor(double vBeltServiceFactor, double syncServiceFactor);
  void setDriveDirection(TDDirectionType direction);
  bool setDriveRFlanged(bool flanged);
  bool setDriveNFlanged(bool flanged);
  // Driver speed; the belt speed and the driven speed follow.
  void setDriveRSpeed(double driverSpeed);
  // Diameter (friction, mm) or tooth count (synchronous) of the driver or the driven pulley.
  void setDriveDiameterTeeth(bool isDriver, double value);
  // "Standard", "Optimal" or a width or groove count.
  void setBeltWidthGroove(const std::string& choice);
  // Moves the adjustable pulley until the belt has the length (inches or mm by section).
  void setBeltLength(const std::string& length);
  // Moves the driven pulley to (centre distance, 0).
  void updatePulleyCenterDistance(double centerDistance);
  void setAdjustablePulley(int index);
  std::vector<std::string> getBeltLengthList();
  std::vector<std::string> getBeltWidthGrooveList();
  // Diameter or tooth-count choices of pulley 0 or 1, each text once.
  std::vector<std::string> getDriveDiameterList(int index);

  // Sets up an existing drive from its form in one call. With the "centerDistance" key the
  // drive ends with the entered centre distance between the two pulleys, whichever of them is
  // the adjustable one.
  BeltDriveXY& getBeltDriveData(const ExistingDriveInputs& inputs);

  // Stock lengths of the first selected type are listed in inches.
  bool isStockBeltLengthInch() const;
  // The first selected type is a classical V-belt section.
  bool isClassicalExistingSelected() const;

  // The belt groups offered by belt selection; new records and lists on every call.
  std::vector<BeltType> loadSynchronousBeltList() const;
  std::vector<BeltType> loadVBeltTypeList() const;

 private:
  friend struct BeltDataManagerTestAccess;

  // First selected type, else stDravikA.
  const BeltDriveType& _currentBeltType() const;
  // Catalogue of the type's product line; throws when it has not been loaded.
  std::shared_ptr<const BaseBeltData> _getBaseBeltData(const BeltDriveType& type) const;
  // Datum diameter differential of a friction section, mm; 0 for every other type.
  double _getDDiff(const BeltDriveType& type) const;
  void _sortBeltDriveList(std::vector<BeltDriveType>& list) const;
  // Both diameters of a new design from the pulley positions and speeds; replaces the drive.
  void _calculateDiameter(const BeltDriveType& type, PulleyXY& driven, PulleyXY& driver,
                          double dDiff);
};

}  // namespace quorvane
