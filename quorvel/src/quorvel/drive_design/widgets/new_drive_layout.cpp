/*
 * Builds a form of five stacked blocks for a new drive and ties its inputs to the design cubit.
 * Edits go out through callbacks: travel, size limits and tolerances as the text changes, speeds
 * and service factors when their field loses focus. State comes back by two routes: rebuild sets
 * check marks, enabled flags, units and shaft lists, and the write methods set the numbers in the
 * text fields. The block builders fill the member pointers that those methods dereference, so the
 * builders have to run first.
 */
#include "quorvel/drive_design/widgets/new_drive_layout.h"

#include <QVBoxLayout>

#include "quorvel/drive_design/models/numeric_input.h"
#include "quorvel/shared/format_double.h"

namespace quorvel {

// The widget pointers have no initial value in the header, so rebuild and the write methods must
// not run until the last builder, speedTolerance, has returned. The order of the blocks also sets
// the Tab order, so moving a block moves its place in the keyboard path.
NewDriveLayout::NewDriveLayout(DriveDesignCubit& cubit,
                               std::function<void()> openServiceFactorDialog, UsageLogger log,
                               QWidget* parent)
    : DriveForm(QStringLiteral("new_drive_layout"), cubit, std::move(openServiceFactorDialog),
                std::move(log), parent) {
  addBlock(requiredInputs());
  addSeparator();
  addBlock(serviceFactors());
  addSeparator();
  addBlock(travel());
  addSeparator();
  addBlock(pulleyLimits());
  addSeparator();
  addBlock(speedTolerance());
  finish();
}

// Serves the travel and pulley limit fields. The range check is given the unit held for unitField,
// since the same number can mean different lengths: 10 in inches is 254 in millimetres. apply
// takes an optional because the text may not parse as a number.
DriveSpecTextFormField* NewDriveLayout::lengthField(
    const QString& label, const QString& key, DriveSpecField unitField, DriveInput input,
    std::function<void(std::optional<double>)> apply) {
  auto* f = field(label, key, withRange(requiredValidator(label), input, unitOfField(unitField)));
  addUnitSwitch(f, lengthUnits(), unitField);
  // apply is moved into the closure because the callback outlives this call. The value is handed
  // over before the form is validated, so a check that reads the cubit's state sees the number
  // just typed.
  f->edit()->onChanged = [this, apply = std::move(apply)](const QString& t) {
    apply(parseFieldNumber(t));
    validateForm();
  };
  return f;
}

// driveRSpeedField, loadField and centerDistanceField leave their widgets in _driveRSpeed, _load
// and _centerDistance, so each has to run before the lines that use those pointers.
QWidget* NewDriveLayout::requiredInputs() {
  auto* block = new QWidget(this);
  auto* column = formColumn(block);
  _motorHeader = new DriveSpecHeader(QStringLiteral("Electric Motor standard"), true, this);
  _motorHeader->onToggle = [this] { _cubit.toggleElectricMotorCheckBox(); };
  column->addWidget(_motorHeader);
  column->addWidget(new DriveSpecHeader(QStringLiteral("Required Input*"), false, this));
  driveRSpeedField();
  _driveNSpeed = field(
      QStringLiteral("DriveN Speed*"), QStringLiteral("driveNSpeed"),
      withRange(positiveValidator(QStringLiteral("DriveN Speed*"), QStringLiteral("DriveN Speed")),
                DriveInput::driveNSpeed));
  _driveNSpeed->setSuffix(QStringLiteral("RPM"));
  column->addWidget(driveSpecRow(_driveRSpeed, _driveNSpeed, this));
  // Text that does not parse reaches the cubit as 0 here, while the DriveN handler below passes
  // the empty optional on. The two cubit methods differ by one letter: updateDriveRRPM takes the
  // DriveR speed, updateDriveRPM the DriveN speed.
  _driveRSpeed->edit()->onFocusLost = [this](const QString& t) {
    _cubit.updateDriveRRPM(parseFieldNumber(t).value_or(0));
  };
  _driveNSpeed->edit()->onFocusLost = [this](const QString& t) {
    _cubit.updateDriveRPM(parseFieldNumber(t));
  };
  loadField();
  centerDistanceField(
      positiveValidator(QStringLiteral("Center Distance*"), QStringLiteral("Center distance")));
  column->addWidget(driveSpecRow(_load, _centerDistance, this));
  return block;
}

QWidget* NewDriveLayout::serviceFactors() {
  auto* block = new QWidget(this);
  auto* column = formColumn(block);
  column->addWidget(serviceFactorHeader());
  _sfSync = field(QStringLiteral("Service Factor (Synchronous)*"),
                  QStringLiteral("serviceFactorSynchronous"),
                  withRange(serviceFactorValidator(QStringLiteral("Service Factor (Synchronous)*")),
                            DriveInput::serviceFactor));
  _sfVBelt =
      field(QStringLiteral("Service Factor (V-Belts)*"), QStringLiteral("serviceFactorVBelt"),
            withRange(serviceFactorValidator(QStringLiteral("Service Factor (V-Belts)*")),
                      DriveInput::serviceFactor));
  // Sent on focus loss, so typing 1.5 hands over 1.5 and not the 1 first. The synchronous factor
  // is the first argument and the V-belt factor the second; the one not edited is passed as
  // nullopt.
  _sfSync->edit()->onFocusLost = [this](const QString& t) {
    takeTypedServiceFactor(parseFieldNumber(t), std::nullopt);
  };
  _sfVBelt->edit()->onFocusLost = [this](const QString& t) {
    takeTypedServiceFactor(std::nullopt, parseFieldNumber(t));
  };
  column->addWidget(driveSpecRow(_sfSync, _sfVBelt, this));
  return block;
}

QWidget* NewDriveLayout::travel() {
  auto* block = new QWidget(this);
  auto* column = formColumn(block);
  auto* travelHeader =
      new DriveSpecHeader(QStringLiteral("Adjustable Pulley Travel*"), false, this);
  travelHeader->setInfo(
      QStringLiteral("The max and min center to center input is the distance the adjustable "
                     "pulley can move\n from its nominal position to accommodate a longer and "
                     "shorter belt"));
  column->addWidget(travelHeader);
  // Both limits share the DriveInput::travel range but have separate units, so one can be in
  // inches while the other is in millimetres. Each callback fills its own argument, minimum first,
  // and passes nullopt for the other.
  _minTravel =
      lengthField(QStringLiteral("Min. CC Travel Distance*"), QStringLiteral("minCCTravel"),
                  DriveSpecField::minCCTravelDistance, DriveInput::travel,
                  [this](auto v) { _cubit.updateTravelDistance(v, std::nullopt); });
  _maxTravel =
      lengthField(QStringLiteral("Max. CC Travel Distance*"), QStringLiteral("maxCCTravel"),
                  DriveSpecField::maxCCTravelDistance, DriveInput::travel,
                  [this](auto v) { _cubit.updateTravelDistance(std::nullopt, v); });
  column->addWidget(driveSpecRow(_minTravel, _maxTravel, this));
  return block;
}

QWidget* NewDriveLayout::pulleyLimits() {
  auto* block = new QWidget(this);
  auto* column = formColumn(block);
  column->addWidget(pulleyTitles(this));
  _maxRDiameter =
      lengthField(QStringLiteral("Max. DriveR Diameter"), QStringLiteral("maxDriveRDiameter"),
                  DriveSpecField::maxDriveRDiameter, DriveInput::maxDiameter,
                  [this](auto v) { _cubit.updateMaxDiameter(v, std::nullopt); });
  _maxNDiameter =
      lengthField(QStringLiteral("Max. DriveN Diameter"), QStringLiteral("maxDriveNDiameter"),
                  DriveSpecField::maxDriveNDiameter, DriveInput::maxDiameter,
                  [this](auto v) { _cubit.updateMaxDiameter(std::nullopt, v); });
  column->addWidget(driveSpecRow(_maxRDiameter, _maxNDiameter, this));
  _maxRWidth = lengthField(QStringLiteral("Max. DriveR Width"), QStringLiteral("maxDriveRWidth"),
                           DriveSpecField::maxDriveRWidth, DriveInput::maxWidth,
                           [this](auto v) { _cubit.updateMaxWidth(v, std::nullopt); });
  _maxNWidth = lengthField(QStringLiteral("Max. DriveN Width"), QStringLiteral("maxDriveNWidth"),
                           DriveSpecField::maxDriveNWidth, DriveInput::maxWidth,
                           [this](auto v) { _cubit.updateMaxWidth(std::nullopt, v); });
  column->addWidget(driveSpecRow(_maxRWidth, _maxNWidth, this));
  // Built one after the other: the order of creation is the Tab order (DriveR first).
  QWidget* driveRShaft =
      shaftBox(QStringLiteral("DriveR Shaft Size"), QStringLiteral("driveRShaftSize"), _driveRShaft,
               _driveRShaftUnit, true);
  QWidget* driveNShaft =
      shaftBox(QStringLiteral("DriveN Shaft Size"), QStringLiteral("driveNShaftSize"), _driveNShaft,
               _driveNShaftUnit, false);
  column->addWidget(driveSpecRow(driveRShaft, driveNShaft, this));
  return block;
}

// list and unit are references to the caller's member pointers and are filled here so that rebuild
// can reach the widgets later. The callbacks capture isDriveR by value and not these references,
// which end with the call.
QWidget* NewDriveLayout::shaftBox(const QString& label, const QString& key,
                                  DriveSpecDropdown*& list, DriveSpecDropdown*& unit,
                                  bool isDriveR) {
  auto* title = caption(label, this);
  list = new DriveSpecDropdown(key, this);
  unit = new DriveSpecDropdown(key + QStringLiteral("_unit"), this);
  list->onSelected = [this, isDriveR](const QString& size) {
    _cubit.updateDriveShaftSize(size.toStdString(), isDriveR);
  };
  // Both shaft boxes write the one unit field driveShaftSize, so choosing mm in the DriveR box
  // turns the DriveN box to mm at the next rebuild as well. A label that lengthUnitOfLabel does
  // not know changes nothing.
  unit->onSelected = [this](const QString& u) {
    if (auto unit = lengthUnitOfLabel(u))
      _cubit.updateSelectedFieldUnit(DriveSpecField::driveShaftSize, *unit);
  };
  return captioned(title, list, unit, this);
}

QWidget* NewDriveLayout::speedTolerance() {
  auto* block = new QWidget(this);
  auto* column = formColumn(block);
  column->addWidget(new DriveSpecHeader(QStringLiteral("DriveN Speed Tolerance"), false, this));
  _plusTol = field(QStringLiteral("DriveN Speed + Tol."), QStringLiteral("driveNSpeedPlusTol"),
                   withRange(requiredValidator(QStringLiteral("DriveN Speed + Tol.")),
                             DriveInput::speedTolerance));
  _minusTol = field(QStringLiteral("DriveN Speed - Tol."), QStringLiteral("driveNSpeedMinusTol"),
                    withRange(requiredValidator(QStringLiteral("DriveN Speed - Tol.")),
                              DriveInput::speedTolerance));
  _plusTol->setSuffix(QStringLiteral("%"));
  _minusTol->setSuffix(QStringLiteral("%"));
  // Tolerances are percentages without a unit switch, so they do not use lengthField, but they
  // keep its order of sending the value first and validating after.
  _plusTol->edit()->onChanged = [this](const QString& t) {
    _cubit.updateSpeedTolerance(parseFieldNumber(t), std::nullopt);
    validateForm();
  };
  _minusTol->edit()->onChanged = [this](const QString& t) {
    _cubit.updateSpeedTolerance(std::nullopt, parseFieldNumber(t));
    validateForm();
  };
  column->addWidget(driveSpecRow(_plusTol, _minusTol, this));
  return block;
}

// Leaves the number texts alone. Typing updates the cubit, and rewriting the text on such a change
// could turn a half-typed "12." into "12" and move the cursor.
void NewDriveLayout::rebuild(const DriveDesignState& s) {
  _motorHeader->setChecked(s.isElectricMotorStandard);
  _sfSync->setFieldEnabled(s.isServiceFactorEnabled);
  _sfVBelt->setFieldEnabled(s.isServiceFactorEnabled);
  _minTravel->setUnit(unitText(s, DriveSpecField::minCCTravelDistance));
  _maxTravel->setUnit(unitText(s, DriveSpecField::maxCCTravelDistance));
  _maxRDiameter->setUnit(unitText(s, DriveSpecField::maxDriveRDiameter));
  _maxNDiameter->setUnit(unitText(s, DriveSpecField::maxDriveNDiameter));
  _maxRWidth->setUnit(unitText(s, DriveSpecField::maxDriveRWidth));
  _maxNWidth->setUnit(unitText(s, DriveSpecField::maxDriveNWidth));
  const LengthUnit shaftUnit = s.lengthUnitOf(DriveSpecField::driveShaftSize);
  // One list of sizes, made for the shared shaft unit, serves both boxes, so a change of unit
  // replaces the entries of both together.
  const QStringList sizes = textList(shaftSizesFor(shaftUnit));
  _driveRShaft->setEntries(sizes, QString::fromStdString(s.selectedDriveRShaftSize));
  _driveNShaft->setEntries(sizes, QString::fromStdString(s.selectedDriveNShaftSize));
  _driveRShaftUnit->setEntries(lengthUnits(), unitLabel(shaftUnit));
  _driveNShaftUnit->setEntries(lengthUnits(), unitLabel(shaftUnit));
}

void NewDriveLayout::writeOwnInitialFields(const DriveDesignState& s) {
  _driveNSpeed->setText(formatDouble(s.driveNSpeed));
  _plusTol->setText(formatDouble(s.driveNSpeedPositiveTolerance));
  _minusTol->setText(formatDouble(s.driveNSpeedNegativeTolerance));
}

// These six lengths pair with the six setUnit calls in rebuild. A number and its unit are written
// by different methods, so a new length field needs a line in both.
void NewDriveLayout::writeOwnTextFields(const DriveDesignState& s) {
  _minTravel->setText(formatDouble(s.minCCTravelDistance));
  _maxTravel->setText(formatDouble(s.maxCCTravelDistance));
  _maxRDiameter->setText(formatDouble(s.maxDriveRDiameter));
  _maxNDiameter->setText(formatDouble(s.maxDriveNDiameter));
  _maxRWidth->setText(formatDouble(s.maxDriveRWidth));
  _maxNWidth->setText(formatDouble(s.maxDriveNWidth));
}

void NewDriveLayout::writeServiceFactorFields(const DriveDesignState& s) {
  _sfSync->setText(factorText(s.serviceFactorSynchronous));
  _sfVBelt->setText(factorText(s.serviceFactorVBelt));
}

// The flag names the factor: true for synchronous, false for V-belt.
void NewDriveLayout::fillDefaultServiceFactors() {
  fillDefaultServiceFactor(_sfSync, true);
  fillDefaultServiceFactor(_sfVBelt, false);
}

}  // namespace quorvel
