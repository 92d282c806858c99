// The form of a new drive: speeds, load, centre distance, service factors, travel, limits,
// shaft sizes, speed tolerances and energy inputs, each handed to the design holder.
#pragma once

#include <functional>
#include <vector>

#include <QWidget>

#include "quorvel/drive_design/models/input_range_check.h"
#include "quorvel/drive_design/state/drive_design_cubit.h"
#include "quorvel/drive_design/widgets/drive_form_blocks.h"
#include "quorvel/drive_design/widgets/drive_spec_inputs.h"
#include "quorvel/shared/models/usage_events.h"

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
  // A length input with its "In" / "mm" selector, handed to the holder as it is typed.
  DriveSpecTextFormField* lengthField(const QString& label, const QString& key,
                                      DriveSpecField unitField, DriveInput input,
                                      std::function<void(std::optional<double>)> apply);
  std::function<std::string()> unitOfField(DriveSpecField field) const;
  void onServiceFactorHeader();
  // The form's blocks, top to bottom.
  QWidget* requiredInputs();
  QWidget* serviceFactors();
  QWidget* travel();
  QWidget* pulleyLimits();
  QWidget* shaftBox(const QString& label, const QString& key, DriveSpecDropdown*& list,
                    DriveSpecDropdown*& unit, bool isDriveR);
  QWidget* speedTolerance();

  DriveDesignCubit& _cubit;
  std::function<void()> _openDialog;
  Subscription _subscription;
  UsageLogger _log;
  bool _isFormValid = false;
  std::vector<DriveSpecTextFormField*> _fields;
  DriveSpecHeader* _motorHeader;
  ServiceFactorHeader* _sfHeader;
  EnergySavingsInputs* _energy;
  DriveSpecTextFormField *_driveRSpeed, *_driveNSpeed, *_load, *_centerDistance, *_sfSync,
      *_sfVBelt, *_minTravel, *_maxTravel, *_maxRDiameter, *_maxNDiameter, *_maxRWidth, *_maxNWidth,
      *_plusTol, *_minusTol;
  DriveSpecDropdown *_driveRShaft, *_driveNShaft, *_driveRShaftUnit, *_driveNShaftUnit;
};

}  // namespace quorvel
