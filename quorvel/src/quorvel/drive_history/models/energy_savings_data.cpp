#include "quorvel/drive_history/models/energy_savings_data.h"

#include "object_store/binary_io.h"
#include "quorvel/drive_history/models/record_fields.h"

namespace quorvel {

namespace {

// The stored fields, by index.
const RecordField<EnergySavingsData> kEnergySavingsDataFields[] = {
    {0, &EnergySavingsData::hoursPerWeek},
    {1, &EnergySavingsData::weeksPerYear},
    {2, &EnergySavingsData::energyCost},
};

}  // namespace

std::shared_ptr<EnergySavingsData> EnergySavingsDataAdapter::read(
    object_store::BinaryReader& reader) const {
  const auto f = object_store::FieldTable::read(reader);
  auto r = std::make_shared<EnergySavingsData>();
  readFields(f, *r, kEnergySavingsDataFields);
  return r;
}

void EnergySavingsDataAdapter::write(object_store::BinaryWriter& writer,
                                     const EnergySavingsData& r) const {
  writeFields(writer, r, kEnergySavingsDataFields);
}

}  // namespace quorvel
