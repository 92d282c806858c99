#include "quorvel/belt_results/model/belt_result_cell_item.h"

#include <cmath>
#include <string>

#include "quorvel/shared/number_text.h"
#include "quorvel/shared/units.h"

namespace quorvel {

QString plainNumberText(double value) {
  return QString::fromStdString(decimalText(value));
}

QString lengthText(double millimetres, bool isInch) {
  if (!isInch) return plainNumberText(millimetres);
  if (!std::isfinite(millimetres)) return plainNumberText(millimetres);
  return plainNumberText(std::round(millimetresToInches(millimetres) * 100) / 100);
}

QString BeltResultCellItem::toString() const {
  const BeltResult& r = *beltResult;
  switch (columnProperty) {
    case BeltResultColumnProperty::beltPartNumber:
      return QString::fromStdString(r.beltPartNumber);
    case BeltResultColumnProperty::bushing:
      return QString::fromStdString(r.bushing);
    case BeltResultColumnProperty::noiseLevel:
      return QString::fromStdString(r.noiseLevel);
    case BeltResultColumnProperty::driveConsts:
      return QString::fromStdString(r.driveCostIndex);
    case BeltResultColumnProperty::driverDiameter:
      return getDimensionSpecificString(r.driveRDiameter);
    case BeltResultColumnProperty::drivenDiameter:
      return getDimensionSpecificString(r.driveNDiameter);
    case BeltResultColumnProperty::centerDistance:
      return getDimensionSpecificString(r.centerDistance);
    case BeltResultColumnProperty::overallWidth:
      return getDimensionSpecificString(r.overallWidth);
    case BeltResultColumnProperty::overallLength:
      return getDimensionSpecificString(r.overallLength);
    case BeltResultColumnProperty::annualEnergy:
      return plainNumberText(r.annualEnergy);
    case BeltResultColumnProperty::driveNSpeed:
      return plainNumberText(r.driveNSpeed);
    case BeltResultColumnProperty::actualServiceFactor:
      return plainNumberText(r.actualServiceFactor);
    case BeltResultColumnProperty::beltSpeed:
      return plainNumberText(r.beltSpeed);
  }
  return {};
}

BeltResultCellItem cellItem(const BeltResult& result, BeltResultColumnProperty property,
                            bool gridInInches) {
  const bool pulleySize = property == BeltResultColumnProperty::driverDiameter ||
                          property == BeltResultColumnProperty::drivenDiameter;
  return BeltResultCellItem{&result, property,
                            pulleySize ? (result.isDiameter && gridInInches) : gridInInches};
}

}  // namespace quorvel
