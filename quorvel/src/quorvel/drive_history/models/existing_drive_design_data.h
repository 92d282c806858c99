// Inputs of an existing two-pulley drive (store type id 4).
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "object_store/type_adapter.h"

namespace quorvel {

struct ExistingDriveDesignData {
  bool isVBelt = false;
  bool driveRFlanged = false;
  bool driveNFlanged = false;
  bool isClockWise = false;
  double serviceFactorSynchronousBelt = 0;
  double serviceFactorVBelt = 0;
  std::string serviceFactorOperatingCondition;
  std::string serviceFactorDriveRId;
  std::string serviceFactorDriveNId;
  // Diameter, or tooth count for a synchronous drive, in driveDiameterUnit.
  double driveRDiameter = 0;
  double driveNDiameter = 0;
  double driveRSpeed = 0;
  double driveNSpeed = 0;
  // 0 when the driver pulley is the adjustable one, else 1.
  int adjustablePulleyIndex = 0;
  std::string beltWidth;
  std::string beltGrooves;
  double centerDistance = 0;
  double stockBeltLength = 0;
  double actualBeltLength = 0;
  double powerLoad = 0;
  std::string distanceOrBeltLengthCalculationType;
  std::string powerLoadUnit;
  std::optional<std::string> driveDiameterUnit;
  std::optional<std::string> beltWidthUnit;
  std::string distanceOrBeltLengthCalculationTypeUnit;

  bool operator==(const ExistingDriveDesignData&) const = default;
};

class ExistingDriveDesignDataAdapter : public object_store::TypeAdapter<ExistingDriveDesignData> {
 public:
  static constexpr std::uint8_t kTypeId = 4;
  std::uint8_t typeId() const override { return kTypeId; }
  std::shared_ptr<ExistingDriveDesignData> read(object_store::BinaryReader& reader) const override;
  void write(object_store::BinaryWriter& writer,
             const ExistingDriveDesignData& record) const override;
};

}  // namespace quorvel
