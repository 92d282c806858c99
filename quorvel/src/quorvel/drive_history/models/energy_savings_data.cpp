#include "quorvel/drive_history/models/energy_savings_data.h"

#include "object_store/binary_io.h"

namespace quorvel {

std::shared_ptr<EnergySavingsData> EnergySavingsDataAdapter::read(
    object_store::BinaryReader& reader) const {
  const auto f = object_store::FieldTable::read(reader);
  auto r = std::make_shared<EnergySavingsData>();
  r->hoursPerWeek = f.real(0);
  r->weeksPerYear = f.real(1);
  r->energyCost = f.real(2);
  return r;
}

void EnergySavingsDataAdapter::write(object_store::BinaryWriter& writer,
                                     const EnergySavingsData& r) const {
  writer.writeByte(3);
  writer.writeByte(0);
  writer.write(r.hoursPerWeek);
  writer.writeByte(1);
  writer.write(r.weeksPerYear);
  writer.writeByte(2);
  writer.write(r.energyCost);
}

}  // namespace quorvel
