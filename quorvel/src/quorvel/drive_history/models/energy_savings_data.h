// Energy-cost inputs of a saved project (store type id 6).
#pragma once

#include <memory>

#include "object_store/type_adapter.h"

namespace quorvel {

struct EnergySavingsData {
  double hoursPerWeek = 0;
  double weeksPerYear = 0;
  double energyCost = 0;

  bool operator==(const EnergySavingsData&) const = default;
};

class EnergySavingsDataAdapter : public object_store::TypeAdapter<EnergySavingsData> {
 public:
  static constexpr std::uint8_t kTypeId = 6;
  std::uint8_t typeId() const override { return kTypeId; }
  std::shared_ptr<EnergySavingsData> read(object_store::BinaryReader& reader) const override;
  void write(object_store::BinaryWriter& writer, const EnergySavingsData& record) const override;
};

}  // namespace quorvel
