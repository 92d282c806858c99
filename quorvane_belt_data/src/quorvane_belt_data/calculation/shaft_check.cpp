#include "quorvane_belt_data/calculation/shaft_check.h"

#include "quorvane_belt_data/calculation/math_utils.h"
#include "quorvane_belt_data/util/number_text.h"

namespace quorvane::ShaftCheck {
namespace {

double readSize(const std::string& shaftSize, const std::string& pulleyName) {
  try {
    return MathUtils::convertFractionToDouble(shaftSize);
  } catch (const NumberFormatError&) {
    throw ShaftSizeError("Shaft size \"" + shaftSize + "\" of the " + pulleyName +
                         " pulley is not a size");
  }
}

}  // namespace

std::optional<double> bore(const PulleyXY& pulley, const ShaftData& shafts) {
  double size = readSize(pulley.shaftSize, "selected");
  if (pulley.shaftType == TShaftType::stSAE) size *= 25.4;
  if (!(size > -1)) return std::nullopt;
  if (pulley.shaftType == TShaftType::stSAE) {
    for (const auto& row : shafts.shaftDiametersSAE) {
      if (row.extraColumnName1 && *row.extraColumnName1 == pulley.shaftSize) {
        return parseLenient(row.extraColumnName2);
      }
    }
    return 0.0;
  }
  for (const auto& row : shafts.shaftDiametersMetric) {
    if (row.extraColumnName1 && *row.extraColumnName1 == pulley.shaftSize) {
      return parseLenient(row.extraColumnName1);
    }
  }
  return 0.0;
}

void requireReadable(const std::string& shaftSize, const std::string& pulleyName) {
  readSize(shaftSize, pulleyName);
}

}  // namespace quorvane::ShaftCheck
