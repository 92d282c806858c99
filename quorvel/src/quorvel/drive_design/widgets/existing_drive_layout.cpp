/*
 * Lets the user enter a drive whose pulleys are given and choose which of centre distance, stock
 * belt length and actual belt length the calculation starts from. The constructor builds the
 * blocks top down, and their callbacks hand input to the cubit, which holds the values. The way
 * back is `rebuild`, which sets labels, lists, choices and read-only boxes from a state, while the
 * two write methods fill number fields. A typed pulley or belt entry that is refused calls
 * `updateState` instead, so that the state's value returns. `_isStockBeltLength` is kept here and
 * tells whether the belt length in use is a stock one.
 */
#include "quorvel/drive_design/widgets/existing_drive_layout.h"

#include <algorithm>
#include <array>

#include <QCheckBox>
#include <QLabel>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "quorvel/drive_design/models/numeric_input.h"
#include "quorvel/shared/format_double.h"
#include "quorvel/shared/number_text.h"
#include "quorvel/shared/widgets/custom_check_box.h"
#include "quorvel/shared/widgets/custom_radio_button.h"

namespace quorvel {

namespace {

// Diameters are shown with two decimals, so 250 reads "250.00"; tooth counts go through
// `decimalText`. The list entries and the current value must use the same flag, or the current
// text would match no entry.
QString numberText(double v, bool twoDecimals) {
  return QString::fromStdString(twoDecimals ? fixedText(v, 2) : decimalText(v));
}

// One design type counts as synchronous; any other type gets the V-belt labels, units and service
// factor throughout this form.
bool isSynchronous(const DriveDesignState& s) {
  return s.driveDesignType == DriveDesignType::existingTowPulleySynchronousBelt;
}

// The one factor field is labelled after the drive's belt line.
QString serviceFactorLabel(const DriveDesignState& s) {
  return isSynchronous(s) ? QStringLiteral("Service Factor (Synchronous)*")
                          : QStringLiteral("Service Factor (V-Belts)*");
}

}  // namespace

// The block builders create the widgets that `rebuild` and the write methods use without null
// tests, so all of them have to run before `finish`.
ExistingDriveLayout::ExistingDriveLayout(DriveDesignCubit& cubit,
                                         std::function<void()> openServiceFactorDialog,
                                         UsageLogger log, QWidget* parent)
    : DriveForm(QStringLiteral("existing_drive_layout"), cubit, std::move(openServiceFactorDialog),
                std::move(log), parent) {
  addBlock(pulleyTitles(this));
  addBlock(flangesDirectionAndLoad());
  addBlock(serviceFactor());
  addSeparator();
  addBlock(pulleysAndSpeeds());
  addSeparator();
  addBlock(adjustablePulleyAndBelt());
  addBlock(calculationQuantity());
  finish();
}

QWidget* ExistingDriveLayout::flangesDirectionAndLoad() {
  auto* block = new QWidget(this);
  auto* column = formColumn(block);
  _driveRFlanged = new CustomCheckBox(QStringLiteral("Flanged"), this);
  _driveRFlanged->setObjectName(QStringLiteral("driveRFlanged"));
  _driveNFlanged = new CustomCheckBox(QStringLiteral("Flanged"), this);
  _driveNFlanged->setObjectName(QStringLiteral("driveNFlanged"));
  // `clicked` comes from the user's action and not from `setChecked`, so `rebuild` can set the box
  // without toggling the state a second time.
  connect(_driveRFlanged, &QCheckBox::clicked, this,
          [this] { _cubit.toggleDriverFlangedCheckBox(); });
  connect(_driveNFlanged, &QCheckBox::clicked, this,
          [this] { _cubit.toggleDrivenFlangedCheckBox(); });
  column->addWidget(driveSpecRow(_driveRFlanged, _driveNFlanged, this));

  _direction = new DriveSpecDropdown(QStringLiteral("driveDirection"), this);
  // The entry's text is itself the stored value: `rebuild` selects the direction by comparing the
  // same strings, so rewording an entry there changes what the state holds.
  _direction->onSelected = [this](const QString& d) {
    _cubit.updateDriveDirection(d.toStdString());
  };
  // Has to come before the row below, which lays out `_load`.
  loadField();
  column->addWidget(
      driveSpecRow(captioned(caption(QStringLiteral("Direction"), this), _direction, nullptr, this),
                   _load, this));
  return block;
}

QWidget* ExistingDriveLayout::serviceFactor() {
  auto* block = new QWidget(this);
  auto* column = formColumn(block);
  column->addWidget(serviceFactorHeader());
  _sfLabel = serviceFactorLabel(_cubit.state());
  // The validator reads `_sfLabel` when it runs instead of copying it, so the message follows the
  // belt line after `rebuild` has changed the label.
  _serviceFactor = field(_sfLabel, QStringLiteral("serviceFactor"), [this](const QString& t) {
    return withRange(serviceFactorValidator(_sfLabel), DriveInput::serviceFactor)(t);
  });
  _serviceFactor->edit()->onFocusLost = [this](const QString& t) {
    // The belt line is read at the moment the field is left, not when the form was built. The
    // number goes into the argument of that line and the other stays empty: 1.4 on a V-belt drive
    // is passed as (nullopt, 1.4), on a synchronous one as (1.4, nullopt).
    const bool sync = isSynchronous(_cubit.state());
    const auto v = parseFieldNumber(t);
    takeTypedServiceFactor(sync ? v : std::nullopt, sync ? std::nullopt : v);
  };
  column->addWidget(driveSpecRow(_serviceFactor, nullptr, this));
  return block;
}

QWidget* ExistingDriveLayout::pulleysAndSpeeds() {
  auto* block = new QWidget(this);
  auto* column = formColumn(block);
  column->addWidget(new DriveSpecHeader(QStringLiteral("Enter Values to Calculate"), false, this));
  _driveRPulleyTitle = caption({}, this);
  _driveNPulleyTitle = caption({}, this);
  _driveRPulley = new DriveSpecEditableDropdown(QStringLiteral("driveRDiameterOrTeeth"), this);
  _driveNPulley = new DriveSpecEditableDropdown(QStringLiteral("driveNDiameterOrTeeth"), this);
  _diameterUnit = new DriveSpecDropdown(QStringLiteral("driveDiameterUnit"), this);
  // One selector serves both pulleys: it stands beside the DriveN list but writes the unit of
  // `driveRDiameter`, the field that `takeTypedPulley` and `rebuild` read too. A text that is no
  // length unit changes nothing.
  _diameterUnit->onSelected = [this](const QString& u) {
    if (auto unit = lengthUnitOfLabel(u))
      _cubit.updateSelectedFieldUnit(DriveSpecField::driveRDiameter, *unit);
  };
  // A picked entry is parsed as it stands, so "250.00" is taken as 250. The digits-only rule of
  // `takeTypedPulley` applies to text left in the field, where the same "250.00" would be turned
  // away.
  _driveRPulley->onSelected = [this](const QString& t) {
    _cubit.updateDriveRDiameterOrTeeth(parseFieldNumber(t));
  };
  _driveNPulley->onSelected = [this](const QString& t) {
    _cubit.updateDriveNDiameterOrTeeth(parseFieldNumber(t));
  };
  _driveRPulley->onFocusLost = [this](const QString& t) { takeTypedPulley(true, t); };
  _driveNPulley->onFocusLost = [this](const QString& t) { takeTypedPulley(false, t); };
  column->addWidget(driveSpecRow(captioned(_driveRPulleyTitle, _driveRPulley, nullptr, this),
                                 captioned(_driveNPulleyTitle, _driveNPulley, _diameterUnit, this),
                                 this));

  driveRSpeedField();
  // Runs on edits, not on focus loss, so the state follows the typing. A text without a number
  // counts as 0 RPM, and the form is validated after the update so that the check meets the new
  // speed.
  _driveRSpeed->edit()->onChanged = [this](const QString& t) {
    _cubit.updateDriveRRPM(parseFieldNumber(t).value_or(0));
    validateForm();
  };
  _driveNSpeed =
      new DriveSpecTextWidget(QStringLiteral("DriveN Speed*"), QStringLiteral("driveNSpeed"), this);
  column->addWidget(driveSpecRow(_driveRSpeed, _driveNSpeed, this));
  return block;
}

QWidget* ExistingDriveLayout::adjustablePulleyAndBelt() {
  auto* block = new QWidget(this);
  auto* column = formColumn(block);
  column->addWidget(
      new DriveSpecHeader(QStringLiteral("Adjustable Pulley & Belt Information"), false, this));
  _pulley = new DriveSpecDropdown(QStringLiteral("adjustablePulley"), this);
  _pulley->onSelected = [this](const QString& p) { _cubit.updateAdjustableDrive(p.toStdString()); };
  _beltTitle = caption({}, this);
  _belt = new DriveSpecEditableDropdown(QStringLiteral("beltWidthOrGroove"), this);
  _belt->allowText();
  _beltUnit = new DriveSpecDropdown(QStringLiteral("beltWidthUnit"), this);
  _beltUnit->onSelected = [this](const QString& u) {
    if (auto unit = lengthUnitOfLabel(u))
      _cubit.updateSelectedFieldUnit(DriveSpecField::beltWidth, *unit);
  };
  _belt->onSelected = [this](const QString& t) {
    _cubit.updateSelectedBeltWidthOrGroove(t.toStdString());
  };
  _belt->onFocusLost = [this](const QString& t) {
    const auto v = parseFieldNumber(t);
    // Blank text, zero and words that are not in the list are refused, and the state's entry comes
    // back. A number other than zero passes even when the list lacks it; a word such as "Optimal"
    // passes if an entry matches it exactly, capitals included.
    if (t.trimmed().isEmpty() || (v && *v == 0) || (!v && _belt->findText(t) < 0)) {
      _cubit.updateState();
      return;
    }
    _cubit.updateSelectedBeltWidthOrGroove(t.trimmed().toStdString());
  };
  column->addWidget(
      driveSpecRow(captioned(caption(QStringLiteral("Pulley*"), this), _pulley, nullptr, this),
                   captioned(_beltTitle, _belt, _beltUnit, this), this));
  return block;
}

// Lays out three alternatives, each a radio button beside a stack with an input page and a
// read-only page. The chosen quantity shows its input, the other two show the state's values.
QWidget* ExistingDriveLayout::calculationQuantity() {
  auto* block = new QWidget(this);
  auto* column = formColumn(block);
  _calcTitle = new QLabel(this);
  _calcTitle->setObjectName(QStringLiteral("calculate_by_title"));
  _calcTitle->setWordWrap(true);
  _calcTitle->setStyleSheet(QStringLiteral("font-weight:600;"));
  // Apart from the row above it, as the other section titles are.
  column->addSpacing(12);
  column->addWidget(_calcTitle);
  auto radio = [this](const QString& name, DriveSpecTypeForCalculation kind) {
    auto* r = new CustomRadioButton(this);
    r->setObjectName(QStringLiteral("check_box_DriveSpecTypeForCalculation.") + name);
    // Listening to `clicked` keeps the `setChecked` calls in `rebuild` from choosing a quantity
    // again.
    connect(r, &QRadioButton::clicked, this,
            [this, kind] { _cubit.updateDriveSpecForCalculation(kind); });
    return r;
  };
  _cdRadio = radio(QStringLiteral("centerDistance"), DriveSpecTypeForCalculation::centerDistance);
  _stockRadio =
      radio(QStringLiteral("stockBeltLength"), DriveSpecTypeForCalculation::stockBeltLength);
  _actualRadio =
      radio(QStringLiteral("actualBeltLength"), DriveSpecTypeForCalculation::actualBeltLength);
  // Checked only while chosen (validateForm).
  centerDistanceField(requiredValidator(QStringLiteral("Center Distance*")));
  // The message names the belt length under the datum label of classical sections as well.
  _actualLength =
      field(QStringLiteral("Actual Belt Length"), QStringLiteral("actualBeltLength"),
            withRange(requiredValidator(QStringLiteral("Actual Belt Length")),
                      DriveInput::beltLength, unitOfField(DriveSpecField::centerDistance)));
  _actualLength->edit()->onFocusLost = [this](const QString& t) {
    // The state takes the length first, because the flag is then worked out from
    // `actualBeltLength` in that state. Text without a number is passed on as an empty optional.
    _cubit.updateActualBeltLength(parseFieldNumber(t));
    refreshStockFlag(_cubit.state());
  };
  _stockLength = new DriveSpecDropdown(QStringLiteral("stockBeltLength"), this);
  // The entry by its place: the shown text groups thousands ("1,250") and reads as no number.
  _stockLength->onSelected = [this](const QString&) {
    const auto& list = _cubit.state().stockBeltLengthList;
    const int index = _stockLength->currentIndex();
    // A combo box without a selection reports index -1, and the list in the state may be shorter
    // than the one shown; in both cases nothing is stored.
    if (index < 0 || index >= static_cast<int>(list.size())) return;
    // A length picked from this list is stock by definition, so no lookup is needed. The flag is
    // set before the update so that whatever the update sets off already finds it true.
    _isStockBeltLength = true;
    _cubit.updateStockBeltLength(list[static_cast<std::size_t>(index)]);
  };
  _cdReadOnly = new DriveSpecTextWidget(QStringLiteral("Center Distance*"),
                                        QStringLiteral("centerDistance_read_only"), this);
  _stockReadOnly = new DriveSpecTextWidget(QStringLiteral("Stock Belt Length"),
                                           QStringLiteral("stockBeltLength_read_only"), this);
  _actualReadOnly = new DriveSpecTextWidget(QStringLiteral("Actual Belt Length"),
                                            QStringLiteral("actualBeltLength_read_only"), this);
  auto stack = [this](QWidget* editable, QWidget* readOnly) {
    // Page 0 is the input and page 1 the read-only box; `rebuild` switches by these numbers, so
    // the order of the two calls matters.
    auto* s = new QStackedWidget(this);
    s->addWidget(editable);
    s->addWidget(readOnly);
    return s;
  };
  _cdStack = stack(_centerDistance, _cdReadOnly);
  _stockCaption = caption(QStringLiteral("Stock Belt Length"), this);
  _stockCaption->setObjectName(QStringLiteral("stockBeltLength_label"));
  _stockStack = stack(captioned(_stockCaption, _stockLength, nullptr, this), _stockReadOnly);
  _actualStack = stack(_actualLength, _actualReadOnly);
  // Adding a radio to its row gives it a parent of its own. Qt's automatic exclusion works among
  // siblings, so it does not clear the other two here; `rebuild` sets all three from the state.
  auto radioRow = [this](QRadioButton* r, QWidget* content) {
    auto* w = new QWidget(this);
    auto* row = new QHBoxLayout(w);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(r, 0, Qt::AlignTop);
    row->addWidget(content, 1);
    return w;
  };
  column->addWidget(
      driveSpecRow(radioRow(_cdRadio, _cdStack), radioRow(_stockRadio, _stockStack), this));
  column->addWidget(driveSpecRow(radioRow(_actualRadio, _actualStack), nullptr, this));
  // Tab reads each choice with its input: the radios were made before the inputs.
  const std::array<QWidget*, 7> reading = {_cdRadio,
                                           _centerDistance->edit(),
                                           _centerDistance->unitSelector(),
                                           _stockRadio,
                                           _stockLength,
                                           _actualRadio,
                                           _actualLength->edit()};
  // Each call puts one widget right after its predecessor, so the chain has to be walked from the
  // front: seven widgets take six calls.
  for (std::size_t i = 1; i < reading.size(); ++i) QWidget::setTabOrder(reading[i - 1], reading[i]);
  return block;
}

void ExistingDriveLayout::takeTypedPulley(bool isDriveR, const QString& text) {
  const auto& s = _cubit.state();
  // A typed pulley is a whole number of teeth or of the diameter's unit, taken as typed; any
  // other text ("abc", "160.5", an entry's "250.00" left as it stood) brings the state's back.
  const QString typed = text.trimmed();
  // `all_of` is true for an empty range, hence the separate test for blank text. The comparison
  // admits the digits 0 to 9 alone, whereas `QChar::isDigit` would let digits of other scripts
  // through; signs, points and grouping commas fail as well.
  const bool whole = !typed.isEmpty() && std::all_of(typed.begin(), typed.end(), [](QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
  });
  const auto value = whole ? parseFieldNumber(typed) : std::nullopt;
  // Teeth are counted and carry no unit, while a diameter is held against the range in the unit
  // now selected. The same number can therefore be accepted in one unit and refused in another.
  const InputUnit unit =
      isSynchronous(s) ? InputUnit{} : InputUnit{s.lengthUnitOf(DriveSpecField::driveRDiameter)};
  const bool accepted = value && isInRange(DriveInput::pulleyDiameterOrTeeth, *value, unit);
  if (!accepted) {
    _cubit.updateState();
    return;
  }
  if (isDriveR) {
    _cubit.updateDriveRDiameterOrTeeth(value);
  } else {
    _cubit.updateDriveNDiameterOrTeeth(value);
  }
}

// When the stock length is the chosen quantity the answer is true without a lookup. Otherwise the
// cubit is asked about the actual length, which is measured in the centre distance's unit, so that
// unit goes with it.
void ExistingDriveLayout::refreshStockFlag(const DriveDesignState& s) {
  if (s.driveSpecForCalculation == DriveSpecTypeForCalculation::stockBeltLength) {
    _isStockBeltLength = true;
    return;
  }
  // The length the calculation will use: typed, or derived from the centre distance and the
  // pulleys as they stand (the holder refreshes it after every change of the geometry).
  _isStockBeltLength =
      _cubit.isStockLength(s.lengthUnitOf(DriveSpecField::centerDistance), s.actualBeltLength);
}

void ExistingDriveLayout::rebuild(const DriveDesignState& s) {
  const bool sync = isSynchronous(s);
  // The cubit is asked only once a belt selection is known to exist and to hold something; the
  // order of the conditions guards the dereference.
  const bool classical = s.isExisting() && s.selectedBelts && !s.selectedBelts->empty() &&
                         _cubit.isClassicalExistingSelected();
  _driveRFlanged->setChecked(s.isDriverFlanged);
  _driveNFlanged->setChecked(s.isDrivenFlanged);
  _direction->setEntries({QStringLiteral("Clockwise"), QStringLiteral("Counter-Clockwise")},
                         QString::fromStdString(s.driveDirection));
  _serviceFactor->setFieldEnabled(s.isServiceFactorEnabled);
  _driveRPulleyTitle->setText(sync ? QStringLiteral("DriveR Teeth")
                                   : QStringLiteral("DriveR Diameter"));
  _driveNPulleyTitle->setText(sync ? QStringLiteral("DriveN Teeth")
                                   : QStringLiteral("DriveN Diameter"));
  QStringList rList, nList;
  for (double d : s.driveRDiameterOrTeethList) rList << numberText(d, !sync);
  for (double d : s.driveNDiameterOrTeethList) nList << numberText(d, !sync);
  // The current value is formatted by the same function and flag as the entries, so that 250 and
  // its entry both read "250.00".
  _driveRPulley->setEntries(rList, numberText(s.selectedDriveRDiameterOrTeeth, !sync));
  _driveNPulley->setEntries(nList, numberText(s.selectedDriveNDiameterOrTeeth, !sync));
  // A tooth count has no unit, so the selector is hidden for synchronous drives. The belt's
  // selector below works the other way round: a width has a unit, a number of grooves has none.
  _diameterUnit->setVisible(!sync);
  _diameterUnit->setEntries(lengthUnits(), unitText(s, DriveSpecField::driveRDiameter));
  _driveNSpeed->setValue(formatDouble(s.driveNSpeed), QStringLiteral("RPM"));
  _pulley->setEntries({QStringLiteral("DriveR"), QStringLiteral("DriveN")},
                      QString::fromStdString(s.adjustableDrive));
  _beltTitle->setText(sync ? QStringLiteral("Belt Width")
                           : QStringLiteral("Number of Belt Grooves"));
  _belt->setEntries(textList(s.beltWidthOrGrooveList),
                    QString::fromStdString(s.selectedBeltWidthOrGroove));
  _beltUnit->setVisible(sync);
  _beltUnit->setEntries(lengthUnits(), unitText(s, DriveSpecField::beltWidth));
  // The member is renewed together with the visible label, since the field's validator builds its
  // message from it.
  _sfLabel = serviceFactorLabel(s);
  _serviceFactor->setLabel(_sfLabel);
  const QString stockLabel =
      classical ? QStringLiteral("Stock Datum Length") : QStringLiteral("Stock Belt Length");
  const QString actualLabel =
      classical ? QStringLiteral("Actual Datum Length") : QStringLiteral("Actual Belt Length");
  _stockCaption->setText(stockLabel);
  _stockReadOnly->setLabel(stockLabel);
  _actualLength->setLabel(actualLabel);
  _actualReadOnly->setLabel(actualLabel);
  _calcTitle->setText(classical
                          ? QStringLiteral("Calculate by Choosing Any 1 (Center Distance, Stock "
                                           "Datum Length or Actual Datum Length)")
                          : QStringLiteral("Calculate by Choosing Any 1 (Center Distance, Stock "
                                           "Belt Length or Actual Belt Length)"));
  const auto kind = s.driveSpecForCalculation;
  // All three are written, because no radio clears another. Exactly one comparison can hold for a
  // given state.
  _cdRadio->setChecked(kind == DriveSpecTypeForCalculation::centerDistance);
  _stockRadio->setChecked(kind == DriveSpecTypeForCalculation::stockBeltLength);
  _actualRadio->setChecked(kind == DriveSpecTypeForCalculation::actualBeltLength);
  // The chosen quantity gets page 0 and the others page 1: with the stock length chosen, the three
  // stacks stand at 1, 0 and 1.
  _cdStack->setCurrentIndex(kind == DriveSpecTypeForCalculation::centerDistance ? 0 : 1);
  _stockStack->setCurrentIndex(kind == DriveSpecTypeForCalculation::stockBeltLength ? 0 : 1);
  _actualStack->setCurrentIndex(kind == DriveSpecTypeForCalculation::actualBeltLength ? 0 : 1);
  const QString cdUnit = unitText(s, DriveSpecField::centerDistance);
  // The stock length has its own unit, which may differ from the centre distance's; when the cubit
  // gives no answer, millimetres are shown.
  const QString stockUnit =
      unitLabel(_cubit.isExistingStockBeltLengthInch().value_or(false) ? LengthUnit::inch
                                                                       : LengthUnit::millimetre);
  QStringList stock;
  // The entries keep the order of the state's list and none is skipped, because `onSelected` finds
  // the length by the entry's index.
  for (double l : s.stockBeltLengthList) stock << formatLength(l);
  _stockLength->setEntries(stock, formatLength(s.stockBeltLength));
  _cdReadOnly->setValue(formatDouble(s.centerDistance), cdUnit);
  _stockReadOnly->setValue(formatLength(s.stockBeltLength), stockUnit);
  _actualReadOnly->setValue(formatLength(s.actualBeltLength), cdUnit);
  refreshStockFlag(s);
}

// `setText` leaves a field alone while it is being edited, so a state change does not overwrite a
// half-typed length.
void ExistingDriveLayout::writeOwnTextFields(const DriveDesignState& s) {
  _actualLength->setText(formatLength(s.actualBeltLength));
}

// One field shows two stored values: the belt line decides which factor appears, matching the
// argument chosen when the field is left.
void ExistingDriveLayout::writeServiceFactorFields(const DriveDesignState& s) {
  _serviceFactor->setText(
      factorText(isSynchronous(s) ? s.serviceFactorSynchronous : s.serviceFactorVBelt));
}

// With the stock length chosen, neither the centre distance nor the actual length is checked, so
// an empty one does not block the form. Other fields always are.
bool ExistingDriveLayout::isChecked(const DriveSpecTextFormField* f) const {
  // A quantity that is not chosen has no check.
  const auto kind = _cubit.state().driveSpecForCalculation;
  if (f == _centerDistance) return kind == DriveSpecTypeForCalculation::centerDistance;
  if (f == _actualLength) return kind == DriveSpecTypeForCalculation::actualBeltLength;
  return true;
}

// The flag names the belt line whose default belongs in the single factor field.
void ExistingDriveLayout::fillDefaultServiceFactors() {
  fillDefaultServiceFactor(_serviceFactor, isSynchronous(_cubit.state()));
}

}  // namespace quorvel
