// The form of an existing two-pulley drive: flanges, direction, load, the one service factor
// of its belt kind, pulleys, speeds, the adjustable pulley and belt, the quantity that fixes
// the geometry (centre distance, stock or actual length) and energy inputs.
#pragma once

#include <functional>
#include <vector>

#include <QWidget>

#include "quorvel/drive_design/state/drive_design_cubit.h"
#include "quorvel/drive_design/widgets/drive_form_blocks.h"
#include "quorvel/drive_design/widgets/drive_spec_inputs.h"
#include "quorvel/shared/models/usage_events.h"

class QCheckBox;
class QLabel;
class QStackedWidget;

namespace quorvel {

class ExistingDriveLayout : public QWidget {
 public:
  ExistingDriveLayout(DriveDesignCubit& cubit, std::function<void()> openServiceFactorDialog,
                      UsageLogger log, QWidget* parent = nullptr);
  // Listeners end before the members they use go.
  ~ExistingDriveLayout() override;

  void initializeFields(const DriveDesignState& state);
  void updateTextFields(const DriveDesignState& state);
  void writeServiceFactors(const DriveDesignState& state);
  bool isFormValid() const { return _isFormValid; }
  // Whether the belt length in use is a stock length.
  bool isStockBeltLength() const { return _isStockBeltLength; }
  std::function<void(bool)> onValidityChanged;
  void validateForm();

 private:
  void build(const DriveDesignState& state);
  DriveSpecTextFormField* field(const QString& label, const QString& key, FieldValidator validator);
  std::function<std::string()> unitOfField(DriveSpecField field) const;
  void onServiceFactorHeader();
  // The form's blocks, top to bottom.
  QWidget* flangesDirectionAndLoad();
  QWidget* serviceFactor();
  QWidget* pulleysAndSpeeds();
  QWidget* adjustablePulleyAndBelt();
  QWidget* calculationQuantity();
  void takeTypedPulley(bool isDriveR, const QString& text);
  void refreshStockFlag(const DriveDesignState& state);

  DriveDesignCubit& _cubit;
  std::function<void()> _openDialog;
  Subscription _subscription;
  UsageLogger _log;
  bool _isFormValid = false;
  bool _isStockBeltLength = false;
  std::vector<DriveSpecTextFormField*> _fields;
  QCheckBox *_driveRFlanged, *_driveNFlanged;
  DriveSpecDropdown *_direction, *_pulley, *_stockLength;
  DriveSpecTextFormField *_load, *_serviceFactor, *_driveRSpeed, *_centerDistance, *_actualLength;
  EnergySavingsInputs* _energy;
  DriveSpecTextWidget* _driveNSpeed;
  DriveSpecTextWidget *_cdReadOnly, *_stockReadOnly, *_actualReadOnly;
  QLabel *_driveRPulleyTitle, *_driveNPulleyTitle, *_beltTitle, *_calcTitle, *_stockCaption;
  QString _sfLabel;
  DriveSpecEditableDropdown *_driveRPulley, *_driveNPulley, *_belt;
  DriveSpecDropdown* _diameterUnit;
  DriveSpecDropdown* _beltUnit;
  ServiceFactorHeader* _sfHeader;
  QRadioButton *_cdRadio, *_stockRadio, *_actualRadio;
  QStackedWidget *_cdStack, *_stockStack, *_actualStack;
};

}  // namespace quorvel
