#include "quorvel/drive_history/models/new_drive_design_data.h"

#include "object_store/binary_io.h"

namespace quorvel {

std::shared_ptr<NewDriveDesignData> NewDriveDesignDataAdapter::read(
    object_store::BinaryReader& reader) const {
  const auto f = object_store::FieldTable::read(reader);
  auto r = std::make_shared<NewDriveDesignData>();
  r->isElectricMotorStandard = f.boolean(0);
  r->driveRSpeed = f.real(1);
  r->driveNSpeed = f.real(2);
  r->powerLoad = f.real(3);
  r->centerDistance = f.real(4);
  r->serviceFactorSynchronousBelt = f.real(5);
  r->serviceFactorVBelt = f.real(6);
  r->serviceFactorOperatingCondition = f.text(7);
  r->serviceFactorDriveRId = f.text(8);
  r->serviceFactorDriveNId = f.text(9);
  r->minCCTravelDistance = f.real(10);
  r->maxCCTravelDistance = f.real(11);
  r->maxDriveRDiameter = f.real(12);
  r->maxDriveNDiameter = f.real(13);
  r->maxDriveRWidth = f.real(14);
  r->maxDriveNWidth = f.real(15);
  r->driveRShaftSize = f.text(16);
  r->driveRShaftUnit = f.text(17);
  r->driveNSpeedPositiveTolerance = f.real(18);
  r->driveNSpeedNegativeTolerance = f.real(19);
  r->driveNShaftSize = f.text(20);
  r->driveNShaftUnit = f.text(21);
  r->maxDriveWidthUnit = f.text(22);
  r->maxDriveDiameterUnit = f.text(23);
  r->cCTravelDistanceUnit = f.text(24);
  r->centerDistanceUnit = f.text(25);
  r->powerLoadUnit = f.text(26);
  return r;
}

void NewDriveDesignDataAdapter::write(object_store::BinaryWriter& writer,
                                      const NewDriveDesignData& r) const {
  writer.writeByte(27);
  writer.writeByte(0);
  writer.write(r.isElectricMotorStandard);
  writer.writeByte(1);
  writer.write(r.driveRSpeed);
  writer.writeByte(2);
  writer.write(r.driveNSpeed);
  writer.writeByte(3);
  writer.write(r.powerLoad);
  writer.writeByte(4);
  writer.write(r.centerDistance);
  writer.writeByte(5);
  writer.write(r.serviceFactorSynchronousBelt);
  writer.writeByte(6);
  writer.write(r.serviceFactorVBelt);
  writer.writeByte(7);
  writer.write(r.serviceFactorOperatingCondition);
  writer.writeByte(8);
  writer.write(r.serviceFactorDriveRId);
  writer.writeByte(9);
  writer.write(r.serviceFactorDriveNId);
  writer.writeByte(10);
  writer.write(r.minCCTravelDistance);
  writer.writeByte(11);
  writer.write(r.maxCCTravelDistance);
  writer.writeByte(12);
  writer.write(r.maxDriveRDiameter);
  writer.writeByte(13);
  writer.write(r.maxDriveNDiameter);
  writer.writeByte(14);
  writer.write(r.maxDriveRWidth);
  writer.writeByte(15);
  writer.write(r.maxDriveNWidth);
  writer.writeByte(16);
  writer.write(r.driveRShaftSize);
  writer.writeByte(17);
  writer.write(r.driveRShaftUnit);
  writer.writeByte(18);
  writer.write(r.driveNSpeedPositiveTolerance);
  writer.writeByte(19);
  writer.write(r.driveNSpeedNegativeTolerance);
  writer.writeByte(20);
  writer.write(r.driveNShaftSize);
  writer.writeByte(21);
  writer.write(r.driveNShaftUnit);
  writer.writeByte(22);
  writer.write(r.maxDriveWidthUnit);
  writer.writeByte(23);
  writer.write(r.maxDriveDiameterUnit);
  writer.writeByte(24);
  writer.write(r.cCTravelDistanceUnit);
  writer.writeByte(25);
  writer.write(r.centerDistanceUnit);
  writer.writeByte(26);
  writer.write(r.powerLoadUnit);
}

}  // namespace quorvel
