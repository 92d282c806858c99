#include "quorvane_belt_data/models/service_factor_map_data.h"

#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>

#include "quorvane_belt_data/util/number_text.h"

namespace quorvane {

namespace {

const nlohmann::json& member(const nlohmann::json& object, const char* key) {
  if (!object.is_object()) {
    throw ServiceFactorTypeError("service factor row is not an object");
  }
  const auto it = object.find(key);
  if (it == object.end()) {
    throw ServiceFactorTypeError(std::string("service factor row has no \"") + key + "\"");
  }
  return *it;
}

int integerMember(const nlohmann::json& object, const char* key) {
  const nlohmann::json& value = member(object, key);
  if (value.is_number_integer()) {
    if (value.is_number_unsigned()) {
      const auto v = value.get<std::uint64_t>();
      if (v <= static_cast<std::uint64_t>(std::numeric_limits<int>::max())) {
        return static_cast<int>(v);
      }
    } else {
      const auto v = value.get<std::int64_t>();
      if (v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max()) {
        return static_cast<int>(v);
      }
    }
  }
  throw ServiceFactorTypeError(std::string("service factor row: \"") + key +
                               "\" is not an integer: " + value.dump());
}

double doubleMember(const nlohmann::json& object, const char* key) {
  const nlohmann::json& value = member(object, key);
  if (!value.is_number_float()) {
    throw ServiceFactorTypeError(std::string("service factor row: \"") + key +
                                 "\" is not a double: " + value.dump());
  }
  return value.get<double>();
}

}  // namespace

ServiceFactorMapData ServiceFactorMapData::fromJson(const nlohmann::json& object) {
  ServiceFactorMapData row;
  row.driveRCategory = integerMember(object, "driveRCategory");
  row.driveNCategory = integerMember(object, "driveNCategory");
  row.intermittentService = doubleMember(object, "IntermittentService");
  row.normalService = doubleMember(object, "NormalService");
  row.continuousService = doubleMember(object, "ContinuousService");
  return row;
}

std::string ServiceFactorMapData::toString() const {
  return formatFixed(driveRCategory, 0) + "   " + formatFixed(driveNCategory, 0) + "   " +
         formatDouble(intermittentService) + "  " + formatDouble(normalService) + "  " +
         formatDouble(continuousService) + "\n";
}

}  // namespace quorvane
