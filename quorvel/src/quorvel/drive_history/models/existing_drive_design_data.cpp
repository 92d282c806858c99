#include "quorvel/drive_history/models/existing_drive_design_data.h"

#include "object_store/binary_io.h"
#include "quorvel/drive_history/models/record_fields.h"

namespace quorvel {

namespace {

// The stored fields, by index.
const RecordField<ExistingDriveDesignData> kExistingDriveDesignDataFields[] = {
    {0, &ExistingDriveDesignData::isVBelt},
    {1, &ExistingDriveDesignData::driveRFlanged},
    {2, &ExistingDriveDesignData::driveNFlanged},
    {3, &ExistingDriveDesignData::isClockWise},
    {4, &ExistingDriveDesignData::serviceFactorSynchronousBelt},
    {5, &ExistingDriveDesignData::serviceFactorVBelt},
    {6, &ExistingDriveDesignData::serviceFactorOperatingCondition},
    {7, &ExistingDriveDesignData::serviceFactorDriveRId},
    {8, &ExistingDriveDesignData::serviceFactorDriveNId},
    {9, &ExistingDriveDesignData::driveRDiameter},
    {10, &ExistingDriveDesignData::driveNDiameter},
    {11, &ExistingDriveDesignData::driveRSpeed},
    {12, &ExistingDriveDesignData::driveNSpeed},
    {13, &ExistingDriveDesignData::adjustablePulleyIndex},
    {14, &ExistingDriveDesignData::beltWidth},
    {15, &ExistingDriveDesignData::beltGrooves},
    {16, &ExistingDriveDesignData::centerDistance},
    {17, &ExistingDriveDesignData::stockBeltLength},
    {18, &ExistingDriveDesignData::actualBeltLength},
    {19, &ExistingDriveDesignData::powerLoad},
    {20, &ExistingDriveDesignData::distanceOrBeltLengthCalculationType},
    {21, &ExistingDriveDesignData::powerLoadUnit},
    {22, &ExistingDriveDesignData::driveDiameterUnit},
    {23, &ExistingDriveDesignData::beltWidthUnit},
    {24, &ExistingDriveDesignData::distanceOrBeltLengthCalculationTypeUnit},
};

}  // namespace

std::shared_ptr<ExistingDriveDesignData> ExistingDriveDesignDataAdapter::read(
    object_store::BinaryReader& reader) const {
  const auto f = object_store::FieldTable::read(reader);
  auto r = std::make_shared<ExistingDriveDesignData>();
  readFields(f, *r, kExistingDriveDesignDataFields);
  return r;
}

void ExistingDriveDesignDataAdapter::write(object_store::BinaryWriter& writer,
                                           const ExistingDriveDesignData& r) const {
  writeFields(writer, r, kExistingDriveDesignDataFields);
}

}  // namespace quorvel
