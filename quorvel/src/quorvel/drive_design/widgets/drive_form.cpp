/*
 * Keeps a drive form and the `DriveDesignCubit` in step: it makes the input fields, hands their
 * values and units to the cubit, and takes the cubit's states back. A derived form makes its
 * fields and blocks first and then calls `finish`, which subscribes to the states. From then on a
 * state goes through `build` to the derived form's `rebuild` and ends in `validateForm`, which
 * walks `_fields`. The shared field texts are written apart from that, by `initializeFields` and
 * `updateTextFields`.
 */
#include "quorvel/drive_design/widgets/drive_form.h"

#include <QTimer>
#include <QVBoxLayout>

#include "quorvel/drive_design/models/numeric_input.h"
#include "quorvel/shared/format_double.h"
#include "quorvel/shared/widgets/state_binding.h"

namespace quorvel {

DriveForm::DriveForm(const QString& objectName, DriveDesignCubit& cubit,
                     std::function<void()> openServiceFactorDialog, UsageLogger log,
                     QWidget* parent)
    : QWidget(parent),
      _cubit(cubit),
      _openDialog(std::move(openServiceFactorDialog)),
      _log(std::move(log)) {
  setObjectName(objectName);
  _column = new QVBoxLayout(this);
  _column->setSpacing(8);
}

// Members are destroyed in reverse order of declaration, so `_fields` would go before
// `_subscription`. Cancelling here ends the listener while both still exist.
DriveForm::~DriveForm() {
  _subscription.cancel();
}

void DriveForm::addBlock(QWidget* block) {
  _column->addWidget(block);
}

void DriveForm::addSeparator() {
  _column->addWidget(separatorLine(this));
}

void DriveForm::finish() {
  addSeparator();
  _energy = new EnergySavingsInputs(
      _cubit, [this](auto... args) { return field(args...); }, [this] { validateForm(); }, this);
  _column->addWidget(_energy);
  _column->addStretch(1);
  // Subscribing comes last because `build` uses `_sfHeader`, `_load` and `_centerDistance` without
  // a null check.
  _subscription = buildState(_cubit, this, [this](const DriveDesignState& s) { build(s); });
}

DriveSpecTextFormField* DriveForm::field(const QString& label, const QString& key,
                                         SpecFieldValidator validator) {
  auto* f = new DriveSpecTextFormField(label, key, std::move(validator), this);
  _fields.push_back(f);
  // This default listener only checks. Where typing must also reach the cubit, `onChanged` is
  // replaced, as in `loadField`, and the new listener has to call `validateForm` itself.
  f->edit()->onChanged = [this](const QString&) { validateForm(); };
  return f;
}

// The unit is read from the state at each check, so after a switch from inches to millimetres the
// same validator judges in millimetres.
std::function<InputUnit()> DriveForm::unitOfField(DriveSpecField f) const {
  if (f == DriveSpecField::load) return [this] { return InputUnit{_cubit.state().loadUnit()}; };
  return [this, f] { return InputUnit{_cubit.state().lengthUnitOf(f)}; };
}

void DriveForm::addUnitSwitch(DriveSpecTextFormField* f, const QStringList& units,
                              DriveSpecField unitField) {
  f->addUnitSelector(units, [this, unitField](const QString& u) {
    if (auto unit = lengthUnitOfLabel(u)) _cubit.updateSelectedFieldUnit(unitField, *unit);
  });
}

DriveSpecTextFormField* DriveForm::driveRSpeedField() {
  _driveRSpeed =
      field(QStringLiteral("DriveR Speed*"), QStringLiteral("driveRSpeed"),
            withRange(requiredValidator(QStringLiteral("DriveR Speed*")), DriveInput::driveRSpeed));
  _driveRSpeed->setSuffix(QStringLiteral("RPM"));
  return _driveRSpeed;
}

DriveSpecTextFormField* DriveForm::loadField() {
  _load = field(QStringLiteral("Load*"), QStringLiteral("engineLoad"),
                withRange(loadValidator(), DriveInput::load, unitOfField(DriveSpecField::load)));
  _load->addUnitSelector(powerUnits(), [this](const QString& u) {
    if (auto unit = powerUnitOfLabel(u)) _cubit.updateSelectedFieldUnit(*unit);
  });
  _load->edit()->onChanged = [this](const QString& t) {
    _cubit.updateEngineLoad(parseFieldNumber(t));
    validateForm();
  };
  return _load;
}

DriveSpecTextFormField* DriveForm::centerDistanceField(SpecFieldValidator first) {
  _centerDistance = field(QStringLiteral("Center Distance*"), QStringLiteral("centerDistance"),
                          withRange(std::move(first), DriveInput::centerDistance,
                                    unitOfField(DriveSpecField::centerDistance)));
  addUnitSwitch(_centerDistance, lengthUnits(), DriveSpecField::centerDistance);
  // The cubit gets the distance only when the field loses focus, while the check runs at each
  // edit. Text that is no number is handed on as no value.
  _centerDistance->edit()->onFocusLost = [this](const QString& t) {
    _cubit.updateCenterDistance(parseFieldNumber(t));
  };
  return _centerDistance;
}

ServiceFactorHeader* DriveForm::serviceFactorHeader() {
  _sfHeader = new ServiceFactorHeader(_openDialog, _log, this);
  _sfHeader->onToggle = [this] { onServiceFactorHeader(); };
  return _sfHeader;
}

void DriveForm::takeTypedServiceFactor(std::optional<double> sync, std::optional<double> vBelt) {
  _cubit.updateServiceFactor({.syncValue = sync,
                              .vBeltValue = vBelt,
                              .isServiceFactorEnabled = std::nullopt,
                              .isServiceFactorChanged = std::nullopt,
                              .isServiceFactorTextEdit = true});
}

void DriveForm::fillDefaultServiceFactor(DriveSpecTextFormField* f, bool sync) {
  if (!f->edit()->text().isEmpty()) return;
  if (sync) {
    // A `setText` from code doesn't emit `textEdited`, so `onChanged` stays silent and the cubit
    // has to be told separately.
    f->edit()->setText(QStringLiteral("1.7"));
    _cubit.setSyncServiceFactor(1.7);
  } else {
    f->edit()->setText(QStringLiteral("1.2"));
    _cubit.setVBeltServiceFactor();
  }
}

void DriveForm::onServiceFactorHeader() {
  if (!_cubit.state().isServiceFactorEnabled) {
    if (_log) _log(QStringLiteral("check_service_factor"));
    if (_openDialog) _openDialog();
    return;
  }
  fillDefaultServiceFactors();
  // The form is the timer's context, so a form destroyed within the 100 ms drops the toggle.
  QTimer::singleShot(100, this, [this] { _cubit.toggleServiceCheckBox(); });
}

void DriveForm::build(const DriveDesignState& s) {
  _sfHeader->setConfirmed(s.isServiceFactorEnabled);
  // Setting the selector doesn't report back to the cubit: its listener is on `activated`, which
  // Qt emits only for a user's choice.
  _load->setUnit(unitLabel(s.loadUnit()));
  _centerDistance->setUnit(unitText(s, DriveSpecField::centerDistance));
  rebuild(s);
  validateForm();
}

void DriveForm::initializeFields(const DriveDesignState& s) {
  _driveRSpeed->setText(formatDouble(s.driveRSpeed));
  writeOwnInitialFields(s);
  _energy->setFields(s);
  writeServiceFactors(s);
  updateTextFields(s);
}

void DriveForm::updateTextFields(const DriveDesignState& s) {
  _load->setText(formatDouble(s.engineLoad));
  _centerDistance->setText(formatDouble(s.centerDistance));
  writeOwnTextFields(s);
  validateForm();
}

void DriveForm::writeServiceFactors(const DriveDesignState& s) {
  writeServiceFactorFields(s);
  validateForm();
}

void DriveForm::validateForm() {
  bool valid = true;
  for (auto* f : _fields) {
    // `validate` stands before `valid` so that one failure doesn't short-circuit the rest: with
    // the first of three fields wrong, the other two still show or clear their messages.
    if (isChecked(f)) valid = f->validate() && valid;
  }
  // `_isFormValid` starts false, so a form that fails its first check reports nothing; the
  // listener hears only of changes.
  if (valid != _isFormValid) {
    _isFormValid = valid;
    if (onValidityChanged) onValidityChanged(valid);
  }
}

}  // namespace quorvel
