// What both drive forms share: the column of blocks, the fields checked together, the rebuild
// from every state of the design holder, and the inputs both forms hold (DriveR speed, load,
// centre distance, the service-factor heading, energy inputs). Each form adds its own blocks
// and the steps of its own fields through the hooks below.
#pragma once

#include <functional>
#include <optional>
#include <vector>

#include <QWidget>

#include "quorvel/drive_design/state/drive_design_cubit.h"
#include "quorvel/drive_design/widgets/drive_form_blocks.h"
#include "quorvel/drive_design/widgets/drive_spec_inputs.h"
#include "quorvel/shared/models/usage_events.h"

class QVBoxLayout;

namespace quorvel {

class DriveForm : public QWidget {
 public:
  // Listeners end before the members they use go.
  ~DriveForm() override;

  // Every field from the state (numbers through the display format).
  void initializeFields(const DriveDesignState& state);
  // The fields the holder asks to rewrite after a unit change or a derived value.
  void updateTextFields(const DriveDesignState& state);
  void writeServiceFactors(const DriveDesignState& state);
  bool isFormValid() const { return _isFormValid; }
  std::function<void(bool)> onValidityChanged;
  // Checks every input; writes the validity when it changed.
  void validateForm();

 protected:
  DriveForm(const QString& objectName, DriveDesignCubit& cubit,
            std::function<void()> openServiceFactorDialog, UsageLogger log, QWidget* parent);

  // The form's column, top to bottom; `finish` adds the energy inputs and starts following the
  // holder (the form's own blocks must all be made by then).
  void addBlock(QWidget* block);
  void addSeparator();
  void finish();

  DriveSpecTextFormField* field(const QString& label, const QString& key,
                                SpecFieldValidator validator);
  std::function<InputUnit()> unitOfField(DriveSpecField field) const;
  // A unit selector beside `f` whose choice the holder keeps for `unitField`.
  void addUnitSwitch(DriveSpecTextFormField* f, const QStringList& units, DriveSpecField unitField);
  // The inputs both forms hold; the form lays them out and adds listeners where they differ.
  DriveSpecTextFormField* driveRSpeedField();
  DriveSpecTextFormField* loadField();
  DriveSpecTextFormField* centerDistanceField(SpecFieldValidator first);
  ServiceFactorHeader* serviceFactorHeader();
  // A typed factor of one belt kind (the other left as it is).
  void takeTypedServiceFactor(std::optional<double> sync, std::optional<double> vBelt);
  // Writes the usual factor of the kind into an empty `f` and hands it to the holder.
  void fillDefaultServiceFactor(DriveSpecTextFormField* f, bool sync);

  // The form's own controls from a state (after the shared ones, before the check).
  virtual void rebuild(const DriveDesignState& state) = 0;
  // Fields written once, after DriveR speed and before the energy inputs.
  virtual void writeOwnInitialFields(const DriveDesignState&) {}
  // The form's own fields the holder asks to rewrite, after load and centre distance.
  virtual void writeOwnTextFields(const DriveDesignState& state) = 0;
  virtual void writeServiceFactorFields(const DriveDesignState& state) = 0;
  // Ticking the service-factor box with a factor confirmed: empty factor fields get defaults.
  virtual void fillDefaultServiceFactors() = 0;
  // Whether `f` counts in the form's validity now.
  virtual bool isChecked(const DriveSpecTextFormField*) const { return true; }

  DriveDesignCubit& _cubit;
  DriveSpecTextFormField* _driveRSpeed = nullptr;
  DriveSpecTextFormField* _load = nullptr;
  DriveSpecTextFormField* _centerDistance = nullptr;
  ServiceFactorHeader* _sfHeader = nullptr;

 private:
  void build(const DriveDesignState& state);
  void onServiceFactorHeader();

  std::function<void()> _openDialog;
  Subscription _subscription;
  UsageLogger _log;
  bool _isFormValid = false;
  std::vector<DriveSpecTextFormField*> _fields;
  QVBoxLayout* _column;
  EnergySavingsInputs* _energy = nullptr;
};

}  // namespace quorvel
