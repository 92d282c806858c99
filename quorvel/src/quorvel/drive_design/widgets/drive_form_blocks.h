// Blocks both drive forms share: the service-factor heading, the DriveR / DriveN titles, captioned
// lists and the energy inputs. Each block hands its inputs to the design holder; the form that
// holds it keeps the fields in its own validity check.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QStringList>
#include <QWidget>

#include "quorvel/drive_design/models/input_range_check.h"
#include "quorvel/drive_design/state/drive_design_cubit.h"
#include "quorvel/drive_design/widgets/drive_spec_inputs.h"
#include "quorvel/shared/models/usage_events.h"

class QLabel;
class QVBoxLayout;

namespace quorvel {

class CustomLinkButton;

// Checks shared by both forms.
// `first`'s message when it has one; otherwise, for a text that parses, the range message of
// the number in the unit `unit` gives (none: a unit-free input).
SpecFieldValidator withRange(SpecFieldValidator first, DriveInput input,
                             std::function<InputUnit()> unit = {});
SpecFieldValidator loadValidator();
SpecFieldValidator positiveValidator(const QString& label, const QString& what);
SpecFieldValidator serviceFactorValidator(const QString& label);

// Makes a field that the form checks with the others.
using FormFieldFactory = std::function<DriveSpecTextFormField*(
    const QString& label, const QString& key, SpecFieldValidator validator)>;

// A column of rows with the forms' own spacing and no margin of its own.
QVBoxLayout* formColumn(QWidget* block);

// The selectors' texts: "In" / "mm" and "Hp" / "kW".
QStringList lengthUnits();
QStringList powerUnits();
// The form's text of a unit, of a length `field`'s unit in `state`, and the unit of the
// selector's quantity a text names: none for any other text (a power text for a length
// included), which the selector then refuses, changing nothing.
QString unitLabel(LengthUnit unit);
QString unitLabel(PowerUnit unit);
QString unitText(const DriveDesignState& state, DriveSpecField field);
std::optional<LengthUnit> lengthUnitOfLabel(const QString& label);
std::optional<PowerUnit> powerUnitOfLabel(const QString& label);
QStringList textList(const std::vector<std::string>& entries);
// A service factor as the fields show it; empty when there is none.
QString factorText(const std::optional<double>& factor);

// The small grey title over a list.
QLabel* caption(const QString& text, QWidget* parent);
// `title` over `control` with `extra` (a unit list) beside it; an editable list gets the label
// that says why a paste was refused under it.
QWidget* captioned(QLabel* title, QWidget* control, QWidget* extra, QWidget* parent);

// "Service Factor*" with its tick box, the link to the service-factor dialog (while a factor is
// confirmed) and the hint to tick the box (while none is).
class ServiceFactorHeader : public DriveSpecHeader {
 public:
  ServiceFactorHeader(std::function<void()> openDialog, UsageLogger log, QWidget* parent);
  void setConfirmed(bool confirmed);

 private:
  CustomLinkButton* _link;
  QLabel* _hint;
};

// The "DriveR" and "DriveN" headings over the two pulley columns.
QWidget* pulleyTitles(QWidget* parent);

// "Energy Savings Input": hours per week, weeks per year and the energy cost.
class EnergySavingsInputs : public QWidget {
 public:
  EnergySavingsInputs(DriveDesignCubit& cubit, const FormFieldFactory& field,
                      std::function<void()> validate, QWidget* parent);
  void setFields(const DriveDesignState& state);

 private:
  DriveSpecTextFormField *_hours, *_weeks, *_cost;
};

}  // namespace quorvel
