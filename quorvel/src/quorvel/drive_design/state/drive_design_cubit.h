// The state holder of the drive design screen: set-up, unit changes and every edit of the
// form, each applied to the session drive through the belt data adapter where the
// calculation needs it. Runs on the UI thread; every engine call here is short and synchronous.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "quorvel/drive_design/models/input_range_check.h"
#include "quorvel/drive_design/state/drive_design_state.h"
#include "quorvel/shared/state/state_holder.h"

namespace quorvel {

struct ExistingDriveDesignData;

struct CalculationParameter {
  std::string key;
  std::string value;
  bool operator==(const CalculationParameter&) const = default;
};

class DriveDesignCubit : public Cubit<DriveDesignState, Identity> {
 public:
  explicit DriveDesignCubit(QuorvaneBeltDataSdkProvider& beltDataSdkProvider,
                            QObject* parent = nullptr);

  // Resets.
  void clear();
  void clearDriveSelectionEvent(bool clearHistoryEntity = true);

  // Set-up, with the profile's unit texts (`force` only for what the design tells the user: the
  // reports read it themselves).
  void setDriveDesign(DriveDesignType type, const std::vector<BeltDriveType>& sections, bool forget,
                      const std::optional<std::string>& dimension,
                      const std::optional<std::string>& power,
                      const std::optional<std::string>& force = std::nullopt);
  void initialize(const std::optional<std::string>& dimension,
                  const std::optional<std::string>& power,
                  const std::optional<std::string>& force = std::nullopt);
  // Refills the state from a saved project; the sub-record of the design type is needed. Answers
  // why the project cannot be restored (nothing restored then), or an empty text.
  std::string setDriveHistoryData(std::shared_ptr<const DriveHistoryEntity> record,
                                  DriveDesignType type, const std::vector<BeltDriveType>& sections,
                                  const std::optional<std::string>& dimension,
                                  const std::optional<std::string>& power,
                                  const std::optional<std::string>& force = std::nullopt);
  // The calculation parameter of a saved existing drive, with its centre-distance unit.
  CalculationParameter setCalculationParameter(const ExistingDriveDesignData& record,
                                               LengthUnit unit) const;

  // Units and conversions.
  // A length unit for the load is refused; the load's unit is a power unit.
  void updateSelectedFieldUnit(DriveSpecField field, LengthUnit unit);
  void updateSelectedFieldUnit(PowerUnit unit);
  CalculationParameter getCalculationParameter(LengthUnit unit) const;
  double getCalculatedStockBeltLengthOnSelectedBelt(double lengthMm) const;
  std::optional<bool> isExistingStockBeltLengthInch() const;
  double convertActualBeltLengthToStockBeltLengthUOM(LengthUnit unit, double length) const;
  // Whether `lengthInCdUnit` (in the centre-distance unit `unit`) shows as one of the stock
  // lengths: within half a unit of the field's last shown digit, or within the calculation's own
  // band where that is wider.
  bool isStockLength(LengthUnit unit, double lengthInCdUnit) const;

  // Plain edits.
  void updateSpeedTolerance(std::optional<double> positiveValue,
                            std::optional<double> negativeValue);
  void updateDriveShaftSize(const std::string& size, bool isDriveR);
  void updateMaxWidth(std::optional<double> driveRValue, std::optional<double> driveNValue);
  void updateMaxDiameter(std::optional<double> driveRValue, std::optional<double> driveNValue);
  void updateTravelDistance(std::optional<double> minValue, std::optional<double> maxValue);
  void updateEnergySavings(std::optional<double> hoursPerWeek, std::optional<double> weeksPerYear,
                           std::optional<double> energyCost);
  void toggleElectricMotorCheckBox();
  void toggleServiceCheckBox();
  void updateState();
  void updateEngineLoad(std::optional<double> load);
  void updateAdjustableDrive(const std::string& pulley);
  void updateDriveDirection(const std::string& direction);
  void toggleDriverFlangedCheckBox();
  void toggleDrivenFlangedCheckBox();
  void updateSelectedBeltWidthOrGroove(const std::string& text);
  void updateDriveRDiameterOrTeeth(std::optional<double> value);
  void updateDriveNDiameterOrTeeth(std::optional<double> value);
  bool isClassicalExistingSelected() const;

  // Edits with logic of their own.
  void updateDriveRRPM(double speed);
  void updateDriveRPM(std::optional<double> speed);
  void updateCenterDistance(std::optional<double> value);
  void updateActualBeltLength(std::optional<double> value);
  void updateStockBeltLength(double value);
  void updateDriveSpecForCalculation(DriveSpecTypeForCalculation kind);
  static std::optional<double> getNearestStockBeltLength(std::optional<double> target,
                                                         const std::vector<double>& list);
  void reCalculateParameter();

  struct ServiceFactorUpdate {
    std::optional<double> syncValue;
    std::optional<double> vBeltValue;
    std::optional<bool> isServiceFactorEnabled;
    std::optional<bool> isServiceFactorChanged;
    bool isServiceFactorTextEdit = false;
  };
  void updateServiceFactor(const ServiceFactorUpdate& update);
  void setSyncServiceFactor(std::optional<double> value);
  void setVBeltServiceFactor();

 private:
  // Emits `next` with the session drive's figures as they stand, where it shows a drive.
  void emitNext(DriveDesignState next);
  // A state shows the session drive as it stands whenever it is read: its figures read afresh,
  // where it shows a drive.
  DriveFigures currentFigures(const DriveDesignState& s) const;
  // The current state's figures read afresh, for a session edit that emits nothing.
  void keepFiguresCurrent();
  // Runs an engine call of an existing drive with the driven pulley adjustable.
  template <typename F>
  void withDriveNAdjustable(F&& call);
  // The session drive's centre distance in the centre-distance unit.
  double sessionCenterDistance() const;
  // The set-up call of an existing drive from the state, with `parameter`.
  DriveFigures setUpExistingDrive(const DriveDesignState& s, const CalculationParameter& parameter,
                                  std::optional<std::string> firstWidth = std::nullopt,
                                  std::optional<double> driveRValue = std::nullopt,
                                  std::optional<double> driveNValue = std::nullopt);
  void loadExistingLists(DriveDesignState& s, bool displayFormat);
  void updatePulley(bool isDriveR, std::optional<double> value);
  // The two lengths of one input (DriveR and DriveN, or the two travel ends), each in the unit
  // of its field: set together, or neither when either is refused.
  void updateLengths(DriveInput input, std::optional<double> first, DriveSpecField firstField,
                     double DriveDesignState::*firstMember, std::optional<double> second,
                     DriveSpecField secondField, double DriveDesignState::*secondMember);
  // Applies the quantity that fixes an existing drive's geometry (centre distance, stock or
  // actual length) to the session drive again.
  void applyCalculationQuantity();
  double loadInKw(const DriveDesignState& s, double load) const;
  // Whether the stock lengths of the first selected section are in inches (never for a new
  // drive).
  bool stockInches() const;

  QuorvaneBeltDataSdkProvider& _provider;
};

}  // namespace quorvel
