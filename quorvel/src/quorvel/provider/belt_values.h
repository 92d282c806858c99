// The values the door hands over: the application's own copies of what the belt library offers
// (sections, belt groups, machine kinds, inputs, rows, rejection counts), so that no screen or
// holder compiles against the library. Lengths in mm, speeds in rpm, powers in kW.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel {

// A belt section, identified by its code.
struct BeltDriveType {
  std::string valueName;  // e.g. "stNaTalvyn8M"
  int code = 0;
  std::string shortName;  // the catalogue's name, e.g. "8M"
  std::optional<std::string> alternativeName;

  // The section of a value name; throws std::invalid_argument for an unknown one.
  static BeltDriveType fromName(std::string_view name);

  std::string_view name() const { return valueName; }
  friend bool operator==(const BeltDriveType& a, const BeltDriveType& b) {
    return a.code == b.code;
  }
};

// The V-belt product category of a belt group; several share a display name.
struct BeltCategory {
  std::string valueName;
  std::string displayName;

  std::string_view name() const { return valueName; }
  friend bool operator==(const BeltCategory& a, const BeltCategory& b) {
    return a.valueName == b.valueName;
  }
};

// The design family of a belt group.
struct BeltDesignType {
  std::string valueName;
  std::string displayName;

  // Every family, in the library's order.
  static const std::vector<BeltDesignType>& values();

  std::string_view name() const { return valueName; }
  friend bool operator==(const BeltDesignType& a, const BeltDesignType& b) {
    return a.valueName == b.valueName;
  }
};

// One group of sections as offered in belt selection.
struct BeltType {
  std::optional<BeltCategory> category;  // absent for synchronous groups
  BeltDesignType designType;
  std::vector<BeltDriveType> beltDriveTypes;  // display order
  bool isDiscontinued = false;                // not offered for new drives
};

// One machine kind offered by the service-factor dialog (a driver or a driven machine).
struct ServiceFactorDriveData {
  std::string id;    // the machine name, used as key
  std::string name;  // the same text, as displayed
  int category = 0;  // service-factor category of the machine
  bool isGearReducer = false;

  bool operator==(const ServiceFactorDriveData&) const = default;
};

// The inputs of a new-design calculation.
struct NewDriveInputs {
  std::string drivenShaftSize;  // "-1" when unknown
  std::string driverShaftSize;  // "-1" when unknown
  std::string shaftUnit;        // "In": SAE shafts on both pulleys; anything else metric
  bool motorStandard = false;   // apply the motor standard's minimum driver diameter
  double centreDistance = 0;
  double drivenSpeed = 0;
  double driverSpeed = 0;
  double energyCost = 0;  // per kWh
  double hoursPerWeek = 0;
  double takeUpTravel = 0;  // largest centre-distance travel of the adjustable pulley
  double drivenMaxDiameter = 0;
  double drivenMaxWidth = 0;
  double driverMaxDiameter = 0;
  double driverMaxWidth = 0;
  double drivenSpeedPlusTolerance = 0;   // %
  double installationTravel = 0;         // smallest centre-distance travel of the adjustable pulley
  double drivenSpeedMinusTolerance = 0;  // %
  double power = 0;
  double syncServiceFactor = 0;
  double vBeltServiceFactor = 0;
  double weeksPerYear = 0;
};

// The inputs that set up an existing drive.
struct ExistingDriveInputs {
  std::string widthGroove;   // "Standard", "Optimal" or a width (synchronous) or groove count
  std::string dimensionKey;  // "centerDistance": the value is a centre distance in mm;
                             // any other key: the value is a belt length text
  std::string dimensionValue;
  bool clockwise = false;
  bool drivenAdjustable = false;  // the driven pulley is the adjustable one
  bool flanged = false;
  double drivenDiameter = 0;  // mm (friction) or tooth count (synchronous)
  double driverDiameter = 0;  // mm (friction) or tooth count (synchronous)
  double energyCost = 0;      // per kWh
  double hoursPerWeek = 0;
  double power = 0;
  double syncServiceFactor = 0;
  double vBeltServiceFactor = 0;
  double weeksPerYear = 0;
};

// Why candidates were turned down in one calculation; read together with its rows. For an
// existing drive whose one candidate a rule of its line rejects, `existingDriveReason` names the
// rule (a text of the library's own, kept for the life of the process).
struct RejectionCounts {
  int maxBeltSpeed = 0;
  int optimalBeltType = 0;
  int otherReasons = 0;
  int minCenterDistance = 0;
  int serviceFactor = 0;
  int driveRBushing = 0;
  int driveNBushing = 0;
  int bothBushings = 0;
  int totalRejected = 0;
  const char* existingDriveReason = nullptr;

  bool operator==(const RejectionCounts&) const = default;
};

// The whole row as the library calculated it, which only the door reads (for the reports).
struct SolutionRecord;

// One calculated drive solution: what the results and the reports show of it.
struct SolutionData {
  std::string beltTypeName;
  std::string beltPartNumber;
  double driveRDiameter = 0;  // tooth count (synchronous) or diameter, mm (friction)
  double driveNDiameter = 0;
  double driveNSpeed = 0;    // rpm, whole
  double beltSpeed = 0;      // ft/min
  double overallLength = 0;  // mm
  double annualEnergy = 0;
  double noiseLevel = 0;  // dB(A); -1 when not calculated
  double actualServiceFactor = 0;
  double overallWidth = 0;    // mm
  std::string bushing;        // driver fit "/" driven fit
  double driveCost = 0;       // -1 when a price is missing
  double centerDistance = 0;  // mm
  bool isReducedLife = false;
  bool isFriction = false;
  // Set on the rows the door calculated; a row made elsewhere has no report data.
  std::shared_ptr<const SolutionRecord> record;
};

// One calculation's rows and its rejection counts, together.
struct CalculationOutcome {
  std::vector<SolutionData> rows;
  RejectionCounts rejections;
};

}  // namespace quorvel
