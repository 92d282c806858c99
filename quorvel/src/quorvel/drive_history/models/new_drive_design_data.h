// Inputs of a new drive design as the form held them (store type id 2). Each length, diameter,
// width and power is in the unit its unit field names; unit texts are "" when none.
#pragma once

#include <memory>
#include <string>

#include "object_store/type_adapter.h"

namespace quorvel {

struct NewDriveDesignData {
  bool isElectricMotorStandard = false;
  double driveRSpeed = 0;
  double driveNSpeed = 0;
  double powerLoad = 0;
  double centerDistance = 0;
  double serviceFactorSynchronousBelt = 0;
  double serviceFactorVBelt = 0;
  std::string serviceFactorOperatingCondition;
  std::string serviceFactorDriveRId;
  std::string serviceFactorDriveNId;
  double minCCTravelDistance = 0;
  double maxCCTravelDistance = 0;
  double maxDriveRDiameter = 0;
  double maxDriveNDiameter = 0;
  double maxDriveRWidth = 0;
  double maxDriveNWidth = 0;
  std::string driveRShaftSize;
  std::string driveRShaftUnit;
  double driveNSpeedPositiveTolerance = 0;
  double driveNSpeedNegativeTolerance = 0;
  std::string driveNShaftSize;
  std::string driveNShaftUnit;
  std::string maxDriveWidthUnit;
  std::string maxDriveDiameterUnit;
  std::string cCTravelDistanceUnit;
  std::string centerDistanceUnit;
  std::string powerLoadUnit;

  bool operator==(const NewDriveDesignData&) const = default;
};

class NewDriveDesignDataAdapter : public object_store::TypeAdapter<NewDriveDesignData> {
 public:
  static constexpr std::uint8_t kTypeId = 2;
  std::uint8_t typeId() const override { return kTypeId; }
  std::shared_ptr<NewDriveDesignData> read(object_store::BinaryReader& reader) const override;
  void write(object_store::BinaryWriter& writer, const NewDriveDesignData& record) const override;
};

}  // namespace quorvel
