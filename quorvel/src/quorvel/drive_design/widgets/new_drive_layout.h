// The form of a new drive: speeds, load, centre distance, service factors, travel, limits,
// shaft sizes, speed tolerances and energy inputs, each handed to the design holder.
#pragma once

#include <functional>
#include <optional>

#include "quorvel/drive_design/models/input_range_check.h"
#include "quorvel/drive_design/widgets/drive_form.h"

namespace quorvel {

class NewDriveLayout : public DriveForm {
 public:
  NewDriveLayout(DriveDesignCubit& cubit, std::function<void()> openServiceFactorDialog,
                 UsageLogger log, QWidget* parent = nullptr);

 private:
  void rebuild(const DriveDesignState& state) override;
  void writeOwnInitialFields(const DriveDesignState& state) override;
  void writeOwnTextFields(const DriveDesignState& state) override;
  void writeServiceFactorFields(const DriveDesignState& state) override;
  void fillDefaultServiceFactors() override;
  // A length input with its "In" / "mm" selector, handed to the holder as it is typed.
  DriveSpecTextFormField* lengthField(const QString& label, const QString& key,
                                      DriveSpecField unitField, DriveInput input,
                                      std::function<void(std::optional<double>)> apply);
  // The form's blocks, top to bottom.
  QWidget* requiredInputs();
  QWidget* serviceFactors();
  QWidget* travel();
  QWidget* pulleyLimits();
  QWidget* shaftBox(const QString& label, const QString& key, DriveSpecDropdown*& list,
                    DriveSpecDropdown*& unit, bool isDriveR);
  QWidget* speedTolerance();

  DriveSpecHeader* _motorHeader;
  DriveSpecTextFormField *_driveNSpeed, *_sfSync, *_sfVBelt, *_minTravel, *_maxTravel,
      *_maxRDiameter, *_maxNDiameter, *_maxRWidth, *_maxNWidth, *_plusTol, *_minusTol;
  DriveSpecDropdown *_driveRShaft, *_driveNShaft, *_driveRShaftUnit, *_driveNShaftUnit;
};

}  // namespace quorvel
