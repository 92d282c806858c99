#include "quorvel/drive_design/state/design_steps.h"

#include <QLoggingCategory>

#include "quorvel/drive_design/models/drive_units.h"
#include "quorvel/shared/number_text.h"

namespace quorvel::design_steps {

namespace {
Q_LOGGING_CATEGORY(lcDriveDesign, "quorvel.drive_design")
}  // namespace

std::string widthForEngine(const DriveDesignState& s, const std::string& text) {
  if (s.driveDesignType == DriveDesignType::existingTowPulleySynchronousBelt &&
      s.lengthUnitOf(DriveSpecField::beltWidth) == LengthUnit::inch) {
    if (auto n = Provider::tryParseNumber(text)) {
      return decimalText(inchesToMillimetres(*n));
    }
  }
  return text;
}

InputUnit diameterUnit(const DriveDesignState& s) {
  if (s.driveDesignType != DriveDesignType::existingTwoPulleyVBelt) return {};
  return s.lengthUnitOf(DriveSpecField::driveRDiameter);
}

double diameterForEngine(const DriveDesignState& s, double value) {
  return pulleyForCalculation(s.driveDesignType, s.lengthUnitOf(DriveSpecField::driveRDiameter),
                              value);
}

CalculationParameter parameterOf(const CalculationQuantity& quantity) {
  return {quantity.key, decimalText(quantity.value)};
}

void logSetUpFailure(const char* what, const std::exception& error) {
  qCWarning(lcDriveDesign).noquote() << what << error.what();
}

}  // namespace quorvel::design_steps
