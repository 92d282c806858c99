// The form of an existing two-pulley drive: flanges, direction, load, the one service factor
// of its belt kind, pulleys, speeds, the adjustable pulley and belt, the quantity that fixes
// the geometry (centre distance, stock or actual length) and energy inputs.
#pragma once

#include <functional>

#include "quorvel/drive_design/widgets/drive_form.h"

class QCheckBox;
class QLabel;
class QStackedWidget;

namespace quorvel {

class ExistingDriveLayout : public DriveForm {
 public:
  ExistingDriveLayout(DriveDesignCubit& cubit, std::function<void()> openServiceFactorDialog,
                      UsageLogger log, QWidget* parent = nullptr);

  // Whether the belt length in use is a stock length.
  bool isStockBeltLength() const { return _isStockBeltLength; }

 private:
  void rebuild(const DriveDesignState& state) override;
  void writeOwnTextFields(const DriveDesignState& state) override;
  void writeServiceFactorFields(const DriveDesignState& state) override;
  void fillDefaultServiceFactors() override;
  bool isChecked(const DriveSpecTextFormField* f) const override;
  // The form's blocks, top to bottom.
  QWidget* flangesDirectionAndLoad();
  QWidget* serviceFactor();
  QWidget* pulleysAndSpeeds();
  QWidget* adjustablePulleyAndBelt();
  QWidget* calculationQuantity();
  void takeTypedPulley(bool isDriveR, const QString& text);
  void refreshStockFlag(const DriveDesignState& state);

  bool _isStockBeltLength = false;
  QCheckBox *_driveRFlanged, *_driveNFlanged;
  DriveSpecDropdown *_direction, *_pulley, *_stockLength;
  DriveSpecTextFormField *_serviceFactor, *_actualLength;
  DriveSpecTextWidget* _driveNSpeed;
  DriveSpecTextWidget *_cdReadOnly, *_stockReadOnly, *_actualReadOnly;
  QLabel *_driveRPulleyTitle, *_driveNPulleyTitle, *_beltTitle, *_calcTitle, *_stockCaption;
  QString _sfLabel;
  DriveSpecEditableDropdown *_driveRPulley, *_driveNPulley, *_belt;
  DriveSpecDropdown* _diameterUnit;
  DriveSpecDropdown* _beltUnit;
  QRadioButton *_cdRadio, *_stockRadio, *_actualRadio;
  QStackedWidget *_cdStack, *_stockStack, *_actualStack;
};

}  // namespace quorvel
