#include "quorvel/drive_history/models/new_drive_design_data.h"

#include "object_store/binary_io.h"
#include "quorvel/drive_history/models/record_fields.h"

namespace quorvel {

namespace {

// The stored fields, by index.
const RecordField<NewDriveDesignData> kNewDriveDesignDataFields[] = {
    {0, &NewDriveDesignData::isElectricMotorStandard},
    {1, &NewDriveDesignData::driveRSpeed},
    {2, &NewDriveDesignData::driveNSpeed},
    {3, &NewDriveDesignData::powerLoad},
    {4, &NewDriveDesignData::centerDistance},
    {5, &NewDriveDesignData::serviceFactorSynchronousBelt},
    {6, &NewDriveDesignData::serviceFactorVBelt},
    {7, &NewDriveDesignData::serviceFactorOperatingCondition},
    {8, &NewDriveDesignData::serviceFactorDriveRId},
    {9, &NewDriveDesignData::serviceFactorDriveNId},
    {10, &NewDriveDesignData::minCCTravelDistance},
    {11, &NewDriveDesignData::maxCCTravelDistance},
    {12, &NewDriveDesignData::maxDriveRDiameter},
    {13, &NewDriveDesignData::maxDriveNDiameter},
    {14, &NewDriveDesignData::maxDriveRWidth},
    {15, &NewDriveDesignData::maxDriveNWidth},
    {16, &NewDriveDesignData::driveRShaftSize},
    {17, &NewDriveDesignData::driveRShaftUnit},
    {18, &NewDriveDesignData::driveNSpeedPositiveTolerance},
    {19, &NewDriveDesignData::driveNSpeedNegativeTolerance},
    {20, &NewDriveDesignData::driveNShaftSize},
    {21, &NewDriveDesignData::driveNShaftUnit},
    {22, &NewDriveDesignData::maxDriveWidthUnit},
    {23, &NewDriveDesignData::maxDriveDiameterUnit},
    {24, &NewDriveDesignData::cCTravelDistanceUnit},
    {25, &NewDriveDesignData::centerDistanceUnit},
    {26, &NewDriveDesignData::powerLoadUnit},
};

}  // namespace

std::shared_ptr<NewDriveDesignData> NewDriveDesignDataAdapter::read(
    object_store::BinaryReader& reader) const {
  const auto f = object_store::FieldTable::read(reader);
  auto r = std::make_shared<NewDriveDesignData>();
  readFields(f, *r, kNewDriveDesignDataFields);
  return r;
}

void NewDriveDesignDataAdapter::write(object_store::BinaryWriter& writer,
                                      const NewDriveDesignData& r) const {
  writeFields(writer, r, kNewDriveDesignDataFields);
}

}  // namespace quorvel
