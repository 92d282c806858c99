#include "quorvel/drive_design/widgets/new_drive_layout.h"

#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

#include "quorvel/drive_design/models/numeric_input.h"
#include "quorvel/drive_design/widgets/drive_form_blocks.h"
#include "quorvel/shared/format_double.h"
#include "quorvel/shared/widgets/state_binding.h"

namespace quorvel {

namespace {

QStringList toList(const std::vector<std::string>& entries) {
  QStringList list;
  for (const auto& e : entries) list << QString::fromStdString(e);
  return list;
}

QString unitOf(const DriveDesignState& s, DriveSpecField field) {
  return QString::fromStdString(s.unitOf(field));
}

}  // namespace

DriveSpecTextFormField* NewDriveLayout::field(const QString& label, const QString& key,
                                              FieldValidator validator) {
  auto* f = new DriveSpecTextFormField(label, key, std::move(validator), this);
  _fields.push_back(f);
  f->edit()->onChanged = [this](const QString&) { validateForm(); };
  return f;
}

NewDriveLayout::NewDriveLayout(DriveDesignCubit& cubit,
                               std::function<void()> openServiceFactorDialog, UsageLogger log,
                               QWidget* parent)
    : QWidget(parent),
      _cubit(cubit),
      _openDialog(std::move(openServiceFactorDialog)),
      _log(std::move(log)) {
  setObjectName(QStringLiteral("new_drive_layout"));
  auto* column = new QVBoxLayout(this);
  column->setSpacing(8);
  column->addWidget(requiredInputs());
  column->addWidget(separatorLine(this));
  column->addWidget(serviceFactors());
  column->addWidget(separatorLine(this));
  column->addWidget(travel());
  column->addWidget(separatorLine(this));
  column->addWidget(pulleyLimits());
  column->addWidget(separatorLine(this));
  column->addWidget(speedTolerance());
  column->addWidget(separatorLine(this));
  _energy = new EnergySavingsInputs(
      _cubit, [this](auto... args) { return field(args...); }, [this] { validateForm(); }, this);
  column->addWidget(_energy);
  column->addStretch(1);

  _subscription = buildState(_cubit, this, [this](const DriveDesignState& s) { build(s); });
}

std::function<std::string()> NewDriveLayout::unitOfField(DriveSpecField f) const {
  return [this, f] { return _cubit.state().unitOf(f); };
}

DriveSpecTextFormField* NewDriveLayout::lengthField(
    const QString& label, const QString& key, DriveSpecField unitField, DriveInput input,
    std::function<void(std::optional<double>)> apply) {
  auto* f = field(label, key, withRange(requiredValidator(label), input, unitOfField(unitField)));
  f->addUnitSelector({QStringLiteral("In"), QStringLiteral("mm")},
                     [this, unitField](const QString& u) {
                       _cubit.updateSelectedFieldUnit(unitField, u.toStdString());
                     });
  f->edit()->onChanged = [this, apply = std::move(apply)](const QString& t) {
    apply(parseFieldNumber(t));
    validateForm();
  };
  return f;
}

QWidget* NewDriveLayout::requiredInputs() {
  auto* block = new QWidget(this);
  auto* column = formColumn(block);
  _motorHeader = new DriveSpecHeader(QStringLiteral("Electric Motor standard"), true, this);
  _motorHeader->onToggle = [this] { _cubit.toggleElectricMotorCheckBox(); };
  column->addWidget(_motorHeader);
  column->addWidget(new DriveSpecHeader(QStringLiteral("Required Input*"), false, this));
  _driveRSpeed =
      field(QStringLiteral("DriveR Speed*"), QStringLiteral("driveRSpeed"),
            withRange(requiredValidator(QStringLiteral("DriveR Speed*")), DriveInput::driveRSpeed));
  _driveRSpeed->setSuffix(QStringLiteral("RPM"));
  _driveNSpeed = field(
      QStringLiteral("DriveN Speed*"), QStringLiteral("driveNSpeed"),
      withRange(positiveValidator(QStringLiteral("DriveN Speed*"), QStringLiteral("DriveN Speed")),
                DriveInput::driveNSpeed));
  _driveNSpeed->setSuffix(QStringLiteral("RPM"));
  column->addWidget(driveSpecRow(_driveRSpeed, _driveNSpeed, this));
  _driveRSpeed->edit()->onFocusLost = [this](const QString& t) {
    _cubit.updateDriveRRPM(parseFieldNumber(t).value_or(0));
  };
  _driveNSpeed->edit()->onFocusLost = [this](const QString& t) {
    _cubit.updateDriveRPM(parseFieldNumber(t));
  };

  _load = field(QStringLiteral("Load*"), QStringLiteral("engineLoad"),
                withRange(loadValidator(), DriveInput::load, unitOfField(DriveSpecField::load)));
  _load->addUnitSelector({QStringLiteral("Hp"), QStringLiteral("kW")}, [this](const QString& u) {
    _cubit.updateSelectedFieldUnit(DriveSpecField::load, u.toStdString());
  });
  _load->edit()->onChanged = [this](const QString& t) {
    _cubit.updateEngineLoad(parseFieldNumber(t));
    validateForm();
  };
  _centerDistance = field(
      QStringLiteral("Center Distance*"), QStringLiteral("centerDistance"),
      withRange(
          positiveValidator(QStringLiteral("Center Distance*"), QStringLiteral("Center distance")),
          DriveInput::centerDistance, unitOfField(DriveSpecField::centerDistance)));
  _centerDistance->addUnitSelector(
      {QStringLiteral("In"), QStringLiteral("mm")}, [this](const QString& u) {
        _cubit.updateSelectedFieldUnit(DriveSpecField::centerDistance, u.toStdString());
      });
  _centerDistance->edit()->onFocusLost = [this](const QString& t) {
    _cubit.updateCenterDistance(parseFieldNumber(t));
  };
  column->addWidget(driveSpecRow(_load, _centerDistance, this));
  return block;
}

QWidget* NewDriveLayout::serviceFactors() {
  auto* block = new QWidget(this);
  auto* column = formColumn(block);
  _sfHeader = new ServiceFactorHeader(_openDialog, _log, this);
  _sfHeader->onToggle = [this] { onServiceFactorHeader(); };
  column->addWidget(_sfHeader);
  _sfSync = field(QStringLiteral("Service Factor (Synchronous)*"),
                  QStringLiteral("serviceFactorSynchronous"),
                  withRange(serviceFactorValidator(QStringLiteral("Service Factor (Synchronous)*")),
                            DriveInput::serviceFactor));
  _sfVBelt =
      field(QStringLiteral("Service Factor (V-Belts)*"), QStringLiteral("serviceFactorVBelt"),
            withRange(serviceFactorValidator(QStringLiteral("Service Factor (V-Belts)*")),
                      DriveInput::serviceFactor));
  _sfSync->edit()->onFocusLost = [this](const QString& t) {
    _cubit.updateServiceFactor({.syncValue = parseFieldNumber(t),
                                .vBeltValue = std::nullopt,
                                .isServiceFactorEnabled = std::nullopt,
                                .isServiceFactorChanged = std::nullopt,
                                .isServiceFactorTextEdit = true});
  };
  _sfVBelt->edit()->onFocusLost = [this](const QString& t) {
    _cubit.updateServiceFactor({.syncValue = std::nullopt,
                                .vBeltValue = parseFieldNumber(t),
                                .isServiceFactorEnabled = std::nullopt,
                                .isServiceFactorChanged = std::nullopt,
                                .isServiceFactorTextEdit = true});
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
  column->addWidget(
      driveSpecRow(shaftBox(QStringLiteral("DriveR Shaft Size"), QStringLiteral("driveRShaftSize"),
                            _driveRShaft, _driveRShaftUnit, true),
                   shaftBox(QStringLiteral("DriveN Shaft Size"), QStringLiteral("driveNShaftSize"),
                            _driveNShaft, _driveNShaftUnit, false),
                   this));
  return block;
}

QWidget* NewDriveLayout::shaftBox(const QString& label, const QString& key,
                                  DriveSpecDropdown*& list, DriveSpecDropdown*& unit,
                                  bool isDriveR) {
  auto* box = new QWidget(this);
  auto* col = new QVBoxLayout(box);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(2);
  auto* title = new QLabel(label, box);
  title->setStyleSheet(QStringLiteral("color:#555; font-size:11px;"));
  col->addWidget(title);
  auto* row = new QHBoxLayout;
  list = new DriveSpecDropdown(key, box);
  unit = new DriveSpecDropdown(key + QStringLiteral("_unit"), box);
  list->onSelected = [this, isDriveR](const QString& size) {
    _cubit.updateDriveShaftSize(size.toStdString(), isDriveR);
  };
  unit->onSelected = [this](const QString& u) {
    _cubit.updateSelectedFieldUnit(DriveSpecField::driveShaftSize, u.toStdString());
  };
  row->addWidget(list, 1);
  row->addWidget(unit);
  col->addLayout(row);
  return box;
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

void NewDriveLayout::build(const DriveDesignState& s) {
  _motorHeader->setChecked(s.isElectricMotorStandard);
  _sfHeader->setConfirmed(s.isServiceFactorEnabled);
  _sfSync->setFieldEnabled(s.isServiceFactorEnabled);
  _sfVBelt->setFieldEnabled(s.isServiceFactorEnabled);
  _load->setUnit(unitOf(s, DriveSpecField::load));
  _centerDistance->setUnit(unitOf(s, DriveSpecField::centerDistance));
  _minTravel->setUnit(unitOf(s, DriveSpecField::minCCTravelDistance));
  _maxTravel->setUnit(unitOf(s, DriveSpecField::maxCCTravelDistance));
  _maxRDiameter->setUnit(unitOf(s, DriveSpecField::maxDriveRDiameter));
  _maxNDiameter->setUnit(unitOf(s, DriveSpecField::maxDriveNDiameter));
  _maxRWidth->setUnit(unitOf(s, DriveSpecField::maxDriveRWidth));
  _maxNWidth->setUnit(unitOf(s, DriveSpecField::maxDriveNWidth));
  const std::string shaftUnit = s.unitOf(DriveSpecField::driveShaftSize);
  const QStringList sizes = toList(shaftSizesFor(shaftUnit));
  _driveRShaft->setEntries(sizes, QString::fromStdString(s.selectedDriveRShaftSize));
  _driveNShaft->setEntries(sizes, QString::fromStdString(s.selectedDriveNShaftSize));
  const QStringList units{QStringLiteral("In"), QStringLiteral("mm")};
  _driveRShaftUnit->setEntries(units, QString::fromStdString(shaftUnit));
  _driveNShaftUnit->setEntries(units, QString::fromStdString(shaftUnit));
  validateForm();
}

void NewDriveLayout::initializeFields(const DriveDesignState& s) {
  _driveRSpeed->setText(formatDouble(s.driveRSpeed));
  _driveNSpeed->setText(formatDouble(s.driveNSpeed));
  _plusTol->setText(formatDouble(s.driveNSpeedPositiveTolerance));
  _minusTol->setText(formatDouble(s.driveNSpeedNegativeTolerance));
  _energy->setFields(s);
  writeServiceFactors(s);
  updateTextFields(s);
}

void NewDriveLayout::updateTextFields(const DriveDesignState& s) {
  _load->setText(formatDouble(s.engineLoad));
  _centerDistance->setText(formatDouble(s.centerDistance));
  _minTravel->setText(formatDouble(s.minCCTravelDistance));
  _maxTravel->setText(formatDouble(s.maxCCTravelDistance));
  _maxRDiameter->setText(formatDouble(s.maxDriveRDiameter));
  _maxNDiameter->setText(formatDouble(s.maxDriveNDiameter));
  _maxRWidth->setText(formatDouble(s.maxDriveRWidth));
  _maxNWidth->setText(formatDouble(s.maxDriveNWidth));
  validateForm();
}

void NewDriveLayout::writeServiceFactors(const DriveDesignState& s) {
  auto text = [](const std::optional<double>& v) {
    return v ? QString::fromStdString(QuorvaneBeltDataSdkProvider::decimalText(*v)) : QString();
  };
  _sfSync->setText(text(s.serviceFactorSynchronous));
  _sfVBelt->setText(text(s.serviceFactorVBelt));
  validateForm();
}

void NewDriveLayout::validateForm() {
  bool valid = true;
  for (auto* f : _fields) valid = f->validate() && valid;
  if (valid != _isFormValid) {
    _isFormValid = valid;
    if (onValidityChanged) onValidityChanged(valid);
  }
}

void NewDriveLayout::onServiceFactorHeader() {
  if (!_cubit.state().isServiceFactorEnabled) {
    if (_log) _log(QStringLiteral("check_service_factor"));
    if (_openDialog) _openDialog();
    return;
  }
  if (_sfSync->edit()->text().isEmpty()) {
    _sfSync->edit()->setText(QStringLiteral("1.7"));
    _cubit.setSyncServiceFactor(1.7);
  }
  if (_sfVBelt->edit()->text().isEmpty()) {
    _sfVBelt->edit()->setText(QStringLiteral("1.2"));
    _cubit.setVBeltServiceFactor();
  }
  QTimer::singleShot(100, this, [this] { _cubit.toggleServiceCheckBox(); });
}

NewDriveLayout::~NewDriveLayout() {
  _subscription.cancel();
}

}  // namespace quorvel
