// Unit switches of the design form and the conversions between its units and stock units.
#include "quorvel/drive_design/state/drive_design_cubit.h"

#include <algorithm>
#include <cmath>

#include "quorvel/drive_design/models/drive_units.h"
#include "quorvel/drive_design/models/input_range_check.h"
#include "quorvel/drive_design/models/stock_length.h"
#include "quorvel/drive_design/state/design_steps.h"
#include "quorvel/shared/format_double.h"
#include "quorvel/shared/number_text.h"
#include "quorvel/shared/units.h"

namespace quorvel {

using namespace design_steps;

// A new design has no stock belt list to have a unit, so it gives no answer and the provider is
// not asked.
std::optional<bool> DriveDesignCubit::isExistingStockBeltLengthInch() const {
  if (!state().isExisting()) return std::nullopt;
  return _provider.isStockBeltLengthInch();
}

// A new design counts as millimetres here.
bool DriveDesignCubit::stockInches() const {
  return isExistingStockBeltLengthInch().value_or(false);
}

double DriveDesignCubit::getCalculatedStockBeltLengthOnSelectedBelt(double lengthMm) const {
  return stockUnitsFromMillimetres(lengthMm, stockInches());
}

double DriveDesignCubit::convertActualBeltLengthToStockBeltLengthUOM(LengthUnit unit,
                                                                     double length) const {
  return stockUnitsFrom(unit, length, stockInches());
}

// The list is in stock units while the given length is in the centre distance's unit, so both
// units are handed on for the comparison.
bool DriveDesignCubit::isStockLength(LengthUnit unit, double lengthInCdUnit) const {
  return showsAsStockLength(state().stockBeltLengthList, stockInches(), unit, lengthInCdUnit);
}

// Works from the current state: a change made only to a pending copy is not seen until it is
// emitted or stored.
CalculationParameter DriveDesignCubit::getCalculationParameter(LengthUnit unit) const {
  const auto& s = state();
  return parameterOf(calculationQuantityOf(s.driveSpecForCalculation, s.centerDistance,
                                           s.stockBeltLength, s.actualBeltLength, unit,
                                           stockInches()));
}

void DriveDesignCubit::updateSelectedFieldUnit(PowerUnit unit) {
  DriveDesignState s = state().next();
  FieldUnitMap map = s.fieldToUnitMap.value_or(FieldUnitMap{});
  // The load is converted by way of kilowatts. With no earlier unit, or the same one, the number
  // is left as it is and only the unit is recorded.
  if (map.load && *map.load != unit) {
    s.engineLoad = fromKilowatts(unit, toKilowatts(*map.load, s.engineLoad));
  }
  map.load = unit;
  s.fieldToUnitMap = std::move(map);
  s.updateTextFields = true;
  emitNext(std::move(s));
}

// Converts the field's value from its old unit, together with the values that share that unit,
// then records the new unit and has the number fields rewritten.
void DriveDesignCubit::updateSelectedFieldUnit(DriveSpecField field, LengthUnit unit) {
  // The load's unit is a power unit: no length unit is one of it.
  if (field == DriveSpecField::load) return;
  DriveDesignState s = state().next();
  FieldUnitMap map = s.fieldToUnitMap.value_or(FieldUnitMap{});
  // Taken before the map changes, because each conversion below starts from it.
  const std::optional<LengthUnit> old = map.lengthOf(field);
  // Without an old unit, or when the conversion gives nothing, the number stays and simply gets
  // the new unit.
  auto c = [&](double& v) {
    if (!old) return;
    if (auto converted = convertData(*old, unit, v)) v = *converted;
  };
  // Paired fields switch together. Both travel distances of 65 mm become about 2.56, so both must
  // be recorded as inches, or the second would be read as 2.56 mm.
  auto setPartner = [&] {
    if (auto partner = partnerOf(field)) map.lengths[*partner] = unit;
  };
  switch (field) {
    case DriveSpecField::load:
      break;
    case DriveSpecField::centerDistance:
      c(s.centerDistance);
      // The actual belt length has no unit field of its own and follows the centre distance. The
      // stock length is in stock units and is not touched.
      if (s.isExisting()) c(s.actualBeltLength);
      break;
    case DriveSpecField::minCCTravelDistance:
    case DriveSpecField::maxCCTravelDistance:
      c(s.minCCTravelDistance);
      c(s.maxCCTravelDistance);
      setPartner();
      break;
    case DriveSpecField::maxDriveRDiameter:
    case DriveSpecField::maxDriveNDiameter:
      c(s.maxDriveRDiameter);
      c(s.maxDriveNDiameter);
      setPartner();
      break;
    case DriveSpecField::maxDriveRWidth:
    case DriveSpecField::maxDriveNWidth:
      c(s.maxDriveRWidth);
      c(s.maxDriveNWidth);
      setPartner();
      break;
    case DriveSpecField::driveShaftSize:
      // Shaft sizes are names from a list per unit, so there is no number to convert; both pulleys
      // go back to the first entry.
      s.selectedDriveRShaftSize = shaftSizesFor(unit).front();
      s.selectedDriveNShaftSize = shaftSizesFor(unit).front();
      break;
    case DriveSpecField::driveRDiameter:
    case DriveSpecField::driveNDiameter:
      // Tooth counts stay as they are, though the chosen unit is still recorded after the switch.
      if (s.driveDesignType != DriveDesignType::existingTwoPulleyVBelt) break;
      c(s.selectedDriveRDiameterOrTeeth);
      c(s.selectedDriveNDiameterOrTeeth);
      setPartner();
      if (unit == LengthUnit::inch) {
        for (double& d : s.driveRDiameterOrTeethList) c(d);
        for (double& d : s.driveNDiameterOrTeethList) c(d);
      } else {
        // Going back to millimetres loads the provider's own values again instead of converting,
        // so repeated switching does not pile up rounding in the list.
        s.driveRDiameterOrTeethList = _provider.getDriveRDiameterList();
        s.driveNDiameterOrTeethList = _provider.getDriveNDiameterList();
      }
      break;
    case DriveSpecField::beltWidth: {
      if (s.driveDesignType != DriveDesignType::existingTowPulleySynchronousBelt) break;
      // Widths are kept as text: one that is not a number is left alone, the others are parsed,
      // converted and formatted again.
      auto convertText = [&](std::string& text) {
        if (auto n = Provider::tryParseNumber(text)) {
          double v = *n;
          if (!old) return;
          if (auto converted = convertData(*old, unit, v)) {
            text = formatDouble(*converted).toStdString();
          }
        }
      };
      if (unit == LengthUnit::inch) {
        for (auto& entry : s.beltWidthOrGrooveList) convertText(entry);
      } else {
        s.beltWidthOrGrooveList = _provider.getBeltWidthGrooveList();
      }
      // The selection is a separate text from the list, so it is converted on its own in both
      // directions.
      convertText(s.selectedBeltWidthOrGroove);
      break;
    }
  }
  map.lengths[field] = unit;
  s.fieldToUnitMap = std::move(map);
  s.updateTextFields = true;
  emitNext(std::move(s));
}

}  // namespace quorvel
