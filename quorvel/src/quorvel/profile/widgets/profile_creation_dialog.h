// The dialog that completes a new user's profile: names, company, designation, the unit
// preferences and an optional photo.
#pragma once

#include <functional>

#include "quorvel/profile/models/profile_units.h"
#include "quorvel/profile/state/profile_bloc.h"
#include "quorvel/shell/widgets/account_controls.h"

namespace quorvel {

class CustomDropDown;
class FloatingLabelTextFormField;
class ProfilePhoto;

class ProfileCreationDialog : public AccountDialog {
  Q_OBJECT

 public:
  // `onCreated` runs with the created profile map before the dialog closes.
  ProfileCreationDialog(const ShellContext& shell, ProfileBloc& bloc,
                        std::function<void(const ProfileMap&)> onCreated = {},
                        QWidget* parent = nullptr);

  static constexpr const char* kFileRules =
      "The file types 'gif', 'jpeg', 'jpg' and 'png' are allowed,\n and the maximum image size "
      "is 5 MB.";

 private:
  void build(const ProfileState& state);
  void onState(const ProfileState& state);
  void pickPhoto();

  ShellContext _shell;
  ProfileBloc& _bloc;
  std::function<void(const ProfileMap&)> _onCreated;
  ProfilePhoto* _photo = nullptr;
  QLabel* _rules = nullptr;
  FloatingLabelTextFormField* _firstName = nullptr;
  FloatingLabelTextFormField* _lastName = nullptr;
  FloatingLabelTextFormField* _company = nullptr;
  FloatingLabelTextFormField* _designation = nullptr;
  CustomDropDown* _dimension = nullptr;
  CustomDropDown* _power = nullptr;
  CustomDropDown* _force = nullptr;
  SpinnerButton* _saveButton = nullptr;
  std::optional<QString> _shownPhoto;
};

// The unit choices of the profile forms.
inline const QStringList kDimensionUnits{QLatin1String(profileText(LengthUnit::inch).data()),
                                         QLatin1String(profileText(LengthUnit::millimetre).data())};
inline const QStringList kPowerUnits{QLatin1String(profileText(PowerUnit::horsepower).data()),
                                     QLatin1String(profileText(PowerUnit::kilowatt).data())};
inline const QStringList kForceUnits{QLatin1String(profileText(ForceUnit::newton).data()),
                                     QLatin1String(profileText(ForceUnit::poundForce).data())};

}  // namespace quorvel
