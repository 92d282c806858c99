#include "quorvel/drive_history/models/existing_drive_design_data.h"

#include "object_store/binary_io.h"

namespace quorvel {

namespace {
object_store::Value optionalText(const std::optional<std::string>& text) {
  return text ? object_store::Value(*text) : object_store::Value();
}
}  // namespace

std::shared_ptr<ExistingDriveDesignData> ExistingDriveDesignDataAdapter::read(
    object_store::BinaryReader& reader) const {
  const auto f = object_store::FieldTable::read(reader);
  auto r = std::make_shared<ExistingDriveDesignData>();
  r->isVBelt = f.boolean(0);
  r->driveRFlanged = f.boolean(1);
  r->driveNFlanged = f.boolean(2);
  r->isClockWise = f.boolean(3);
  r->serviceFactorSynchronousBelt = f.real(4);
  r->serviceFactorVBelt = f.real(5);
  r->serviceFactorOperatingCondition = f.text(6);
  r->serviceFactorDriveRId = f.text(7);
  r->serviceFactorDriveNId = f.text(8);
  r->driveRDiameter = f.real(9);
  r->driveNDiameter = f.real(10);
  r->driveRSpeed = f.real(11);
  r->driveNSpeed = f.real(12);
  r->adjustablePulleyIndex = static_cast<int>(f.integer(13));
  r->beltWidth = f.text(14);
  r->beltGrooves = f.text(15);
  r->centerDistance = f.real(16);
  r->stockBeltLength = f.real(17);
  r->actualBeltLength = f.real(18);
  r->powerLoad = f.real(19);
  r->distanceOrBeltLengthCalculationType = f.text(20);
  r->powerLoadUnit = f.text(21);
  r->driveDiameterUnit = f.optionalText(22);
  r->beltWidthUnit = f.optionalText(23);
  r->distanceOrBeltLengthCalculationTypeUnit = f.text(24);
  return r;
}

void ExistingDriveDesignDataAdapter::write(object_store::BinaryWriter& writer,
                                           const ExistingDriveDesignData& r) const {
  writer.writeByte(25);
  writer.writeByte(0);
  writer.write(r.isVBelt);
  writer.writeByte(1);
  writer.write(r.driveRFlanged);
  writer.writeByte(2);
  writer.write(r.driveNFlanged);
  writer.writeByte(3);
  writer.write(r.isClockWise);
  writer.writeByte(4);
  writer.write(r.serviceFactorSynchronousBelt);
  writer.writeByte(5);
  writer.write(r.serviceFactorVBelt);
  writer.writeByte(6);
  writer.write(r.serviceFactorOperatingCondition);
  writer.writeByte(7);
  writer.write(r.serviceFactorDriveRId);
  writer.writeByte(8);
  writer.write(r.serviceFactorDriveNId);
  writer.writeByte(9);
  writer.write(r.driveRDiameter);
  writer.writeByte(10);
  writer.write(r.driveNDiameter);
  writer.writeByte(11);
  writer.write(r.driveRSpeed);
  writer.writeByte(12);
  writer.write(r.driveNSpeed);
  writer.writeByte(13);
  writer.write(std::int64_t{r.adjustablePulleyIndex});
  writer.writeByte(14);
  writer.write(r.beltWidth);
  writer.writeByte(15);
  writer.write(r.beltGrooves);
  writer.writeByte(16);
  writer.write(r.centerDistance);
  writer.writeByte(17);
  writer.write(r.stockBeltLength);
  writer.writeByte(18);
  writer.write(r.actualBeltLength);
  writer.writeByte(19);
  writer.write(r.powerLoad);
  writer.writeByte(20);
  writer.write(r.distanceOrBeltLengthCalculationType);
  writer.writeByte(21);
  writer.write(r.powerLoadUnit);
  writer.writeByte(22);
  writer.write(optionalText(r.driveDiameterUnit));
  writer.writeByte(23);
  writer.write(optionalText(r.beltWidthUnit));
  writer.writeByte(24);
  writer.write(r.distanceOrBeltLengthCalculationTypeUnit);
}

}  // namespace quorvel
