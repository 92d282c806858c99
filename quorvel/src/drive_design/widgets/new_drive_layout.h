// The form of a new drive: speeds, load, centre distance, service factors, travel, limits,
// shaft sizes, speed tolerances and energy inputs, each handed to the design holder.
#pragma once

#include <functional>
#include <vector>

#include <QWidget>

#include "drive_design/models/input_range_check.h"
#include "drive_design/state/drive_design_cubit.h"
#include "drive_design/widgets/drive_spec_inputs.h"
#include "drive_design/widgets/usage_events.h"

class QLabel;

namespace quorvel {

class NewDriveLayout : public QWidget {
 public:
  NewDriveLayout(DriveDesignCubit& cubit, std::function<void()> openServiceFactorDialog,
                 UsageLogger log, QWidget* parent = nullptr);
  // Listeners end before the members they use go.
  ~NewDriveLayout() override;

  // Every field from the state (numbers through the display format).
  void initializeFields(const DriveDesignState& state);
  // The fields the holder asks to rewrite after a unit change or a derived value.
  void updateTextFields(const DriveDesignState& state);
  void writeServiceFactors(const DriveDesignState& state);
  bool isFormValid() const { return _isFormValid; }
  std::function<void(bool)> onValidityChanged;
  // Checks every input; writes the validity when it changed.
  void validateForm();

 private:
  void build(const DriveDesignState& state);
  DriveSpecTextFormField* field(const QString& label, const QString& key, FieldValidator validator);
  void onServiceFactorHeader();

  DriveDesignCubit& _cubit;
  std::function<void()> _openDialog;
  Subscription _subscription;
  UsageLogger _log;
  bool _isFormValid = false;
  std::vector<DriveSpecTextFormField*> _fields;
  DriveSpecHeader* _motorHeader;
  DriveSpecHeader* _sfHeader;
  QLabel* _sfLink;
  QLabel* _sfHint;
  DriveSpecTextFormField *_driveRSpeed, *_driveNSpeed, *_load, *_centerDistance, *_sfSync,
      *_sfVBelt, *_minTravel, *_maxTravel, *_maxRDiameter, *_maxNDiameter, *_maxRWidth, *_maxNWidth,
      *_plusTol, *_minusTol, *_hours, *_weeks, *_cost;
  DriveSpecDropdown *_driveRShaft, *_driveNShaft, *_driveRShaftUnit, *_driveNShaftUnit;
};

// Checks shared by both forms.
// `first`'s message when it has one; otherwise, for a text that parses, the range message of
// the number in the unit `unit` gives (none: a unit-free input).
FieldValidator withRange(FieldValidator first, DriveInput input,
                         std::function<std::string()> unit = {});
FieldValidator loadValidator();
FieldValidator positiveValidator(const QString& label, const QString& what);
FieldValidator serviceFactorValidator(const QString& label);

}  // namespace quorvel
