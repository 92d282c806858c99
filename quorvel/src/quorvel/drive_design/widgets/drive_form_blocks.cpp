/*
 * Supplies the parts a drive form is put together from: validators that return a message or an
 * empty text, conversions between units and their labels, and small composed widgets. Validators
 * nest, with `withRange` running another one before its own range check. `EnergySavingsInputs`
 * gets its fields from the form's factory, so they join the form's validity, and an edit in them
 * goes to the cubit before the form is checked.
 */
#include "quorvel/drive_design/widgets/drive_form_blocks.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "quorvel/drive_design/models/input_range_check.h"
#include "quorvel/drive_design/models/numeric_input.h"
#include "quorvel/shared/format_double.h"
#include "quorvel/shared/number_text.h"
#include "quorvel/shared/widgets/custom_link_button.h"

namespace quorvel {

SpecFieldValidator withRange(SpecFieldValidator first, DriveInput input,
                             std::function<InputUnit()> unit) {
  // An empty message means the text passed. `unit` is called at each check, so a switched unit
  // counts at once. Without a `first`, text that is no number passes, as there is no value to
  // compare.
  return [first = std::move(first), input, unit = std::move(unit)](const QString& text) {
    if (first) {
      QString message = first(text);
      if (!message.isEmpty()) return message;
    }
    const auto value = parseFieldNumber(text);
    return value ? rangeMessage(input, *value, unit ? unit() : InputUnit{}) : QString();
  };
}

SpecFieldValidator loadValidator() {
  return [](const QString& text) {
    // A lone point is no number: the state keeps its load, so the field must not pass.
    if (!parseFieldNumber(text)) return QStringLiteral("Please enter Load*");
    // Both `0` and `0.00` stop here. Other numbers pass, so the limits come from the `withRange`
    // that `loadField` puts around this check.
    if (parseFieldNumber(text) == 0.0)
      return QStringLiteral("Rated power must be greater than 0.0");
    return QString();
  };
}

SpecFieldValidator positiveValidator(const QString& label, const QString& what) {
  return [label, what](const QString& text) {
    const auto value = parseFieldNumber(text);
    if (!value) return QStringLiteral("Please enter ") + label;
    // The negated comparison refuses 0 and -5 and also a NaN, which `<= 0` would let through.
    if (!(*value > 0)) return what + QStringLiteral(" must be greater than 0");
    return QString();
  };
}

SpecFieldValidator serviceFactorValidator(const QString& label) {
  return [label](const QString& text) {
    const auto value = parseFieldNumber(text);
    if (!value) return QStringLiteral("Please enter ") + label;
    if (*value < 1) return QStringLiteral("Service factor must be 1.0 or more");
    return QString();
  };
}

QVBoxLayout* formColumn(QWidget* block) {
  auto* column = new QVBoxLayout(block);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(8);
  return column;
}

namespace {
QString latin1(std::string_view text) {
  // A `string_view` need not end in a null character, so the length is passed along.
  return QString::fromLatin1(text.data(), qsizetype(text.size()));
}
}  // namespace

// `DriveForm::build` also takes its text for `setUnit` from `unitLabel`. `setUnit` finds a row
// only by its exact text, so the entries and that text must keep the same source.
QStringList lengthUnits() {
  return {unitLabel(LengthUnit::inch), unitLabel(LengthUnit::millimetre)};
}

QStringList powerUnits() {
  return {unitLabel(PowerUnit::horsepower), unitLabel(PowerUnit::kilowatt)};
}

QString unitLabel(LengthUnit unit) {
  return latin1(quorvel::unitText(unit));
}

QString unitLabel(PowerUnit unit) {
  return latin1(quorvel::unitText(unit));
}

std::optional<LengthUnit> lengthUnitOfLabel(const QString& label) {
  return lengthUnitFromText(label.toStdString());
}

std::optional<PowerUnit> powerUnitOfLabel(const QString& label) {
  return powerUnitFromText(label.toStdString());
}

QString unitText(const DriveDesignState& s, DriveSpecField field) {
  return unitLabel(s.lengthUnitOf(field));
}

QStringList textList(const std::vector<std::string>& entries) {
  QStringList list;
  for (const auto& e : entries) list << QString::fromStdString(e);
  return list;
}

QString factorText(const std::optional<double>& factor) {
  return factor ? QString::fromStdString(decimalText(*factor)) : QString();
}

QLabel* caption(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setStyleSheet(QStringLiteral("color:#555; font-size:11px;"));
  return label;
}

QWidget* captioned(QLabel* title, QWidget* control, QWidget* extra, QWidget* parent) {
  auto* box = new QWidget(parent);
  auto* col = new QVBoxLayout(box);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(2);
  col->addWidget(title);
  auto* row = new QHBoxLayout;
  row->addWidget(control, 1);
  if (extra) row->addWidget(extra);
  col->addLayout(row);
  // Making the label also sets the list's `onRefused`. Without that, a refused paste shows as a
  // tooltip below the input.
  if (auto* list = dynamic_cast<DriveSpecEditableDropdown*>(control)) {
    col->addWidget(list->makeRefusalLabel(box));
  }
  return box;
}

ServiceFactorHeader::ServiceFactorHeader(std::function<void()> openDialog, UsageLogger log,
                                         QWidget* parent)
    : DriveSpecHeader(QStringLiteral("Service Factor*"), true, parent) {
  _link = new CustomLinkButton(QStringLiteral("Calculate Service Factor"), this);
  _link->setObjectName(QStringLiteral("calculate_service_factor_link"));
  _link->setOnPressed([openDialog = std::move(openDialog), log = std::move(log)] {
    if (log) log(QStringLiteral("calculate_service_factor"));
    if (openDialog) openDialog();
  });
  _hint = new QLabel(QStringLiteral("Check the \"Service factor\" box to proceed."), this);
  _hint->setStyleSheet(QStringLiteral("color:#757575; font-size:11px;"));
  auto* trailing = new QWidget(this);
  auto* trailingRow = new QHBoxLayout(trailing);
  trailingRow->setContentsMargins(0, 0, 0, 0);
  trailingRow->addWidget(_link);
  trailingRow->addWidget(_hint);
  setTrailing(trailing);
}

// Called with the state's value from `DriveForm::build`. A press on the heading only runs
// `onToggle`, so the box, link and hint change when a state arrives, not at the press.
void ServiceFactorHeader::setConfirmed(bool confirmed) {
  setChecked(confirmed);
  _link->setVisible(confirmed);
  _hint->setVisible(!confirmed);
}

QWidget* pulleyTitles(QWidget* parent) {
  return driveSpecRow(new DriveSpecHeader(QStringLiteral("DriveR"), false, parent),
                      new DriveSpecHeader(QStringLiteral("DriveN"), false, parent), parent);
}

EnergySavingsInputs::EnergySavingsInputs(DriveDesignCubit& cubit, const FormFieldFactory& field,
                                         std::function<void()> validate, QWidget* parent)
    : QWidget(parent) {
  auto* column = formColumn(this);
  column->addWidget(new DriveSpecHeader(QStringLiteral("Energy Savings Input"), false, this));
  // `input` can capture by reference because it is used only inside this constructor. The listener
  // it leaves on a field lives on, so that one holds `apply` and `validate` by value; the cubit is
  // held by reference and must outlive the fields.
  auto input = [&](const QString& label, const QString& key, DriveInput range,
                   std::function<void(std::optional<double>)> apply) {
    auto* f = field(label, key, withRange(requiredValidator(label), range));
    // Replaces the listener `DriveForm::field` has set, so the check has to be called here again.
    f->edit()->onChanged = [apply = std::move(apply), validate](const QString& t) {
      apply(parseFieldNumber(t));
      validate();
    };
    return f;
  };
  // Typing 40 here calls `updateEnergySavings` with 40 and two `nullopt`, so the other figures are
  // passed as not given. Weeks and cost do the same in their own positions.
  _hours =
      input(QStringLiteral("Hours/Week"), QStringLiteral("hoursPerWeek"), DriveInput::hoursPerWeek,
            [&cubit](auto v) { cubit.updateEnergySavings(v, std::nullopt, std::nullopt); });
  _weeks =
      input(QStringLiteral("Weeks/Year"), QStringLiteral("weeksPerYear"), DriveInput::weeksPerYear,
            [&cubit](auto v) { cubit.updateEnergySavings(std::nullopt, v, std::nullopt); });
  _cost = input(QStringLiteral("Energy Cost $/(kWh)"), QStringLiteral("energyCost"),
                DriveInput::energyCost,
                [&cubit](auto v) { cubit.updateEnergySavings(std::nullopt, std::nullopt, v); });
  column->addWidget(driveSpecRow(_hours, _weeks, this));
  // The null right side becomes a stretch, which keeps the cost field to the left half of the row.
  column->addWidget(driveSpecRow(_cost, nullptr, this));
}

// A field that has the focus skips its `setText`, so what the user is typing isn't replaced.
// `onChanged` doesn't run either, so nothing goes back to the cubit.
void EnergySavingsInputs::setFields(const DriveDesignState& s) {
  _hours->setText(formatDouble(s.hoursPerWeek));
  _weeks->setText(formatDouble(s.weeksPerYear));
  _cost->setText(formatDouble(s.energyCost));
}

}  // namespace quorvel
