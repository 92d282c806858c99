// The signed-in user's profile page: names, company, designation, phone and the three unit
// preferences, saved to the identity service; the way to the change-password dialog.
#pragma once

#include <QWidget>

#include "quorvel/profile/state/profile_bloc.h"
#include "quorvel/shell/widgets/shell_context.h"

namespace quorvel {

class CustomDropDown;
class CustomElevatedButton;
class FloatingLabelTextFormField;
class ProfilePhoto;
class SecureStorageProvider;
class UserRepoProvider;

class ProfileScreen : public QWidget {
  Q_OBJECT

 public:
  // `bloc` is the app-wide profile holder; `userRepo` serves the change-password dialog.
  ProfileScreen(const ShellContext& shell, ProfileBloc& bloc, UserRepoProvider& userRepo,
                QWidget* parent = nullptr);
  ~ProfileScreen() override;

  static constexpr const char* kOfflineTitle = "You're Offline";
  static constexpr const char* kOfflineMessage =
      "Ensure you are connected to the internet to access this feature.";

 private:
  QWidget* buildFields(QWidget* parent);
  QWidget* buildPreferences(QWidget* parent);
  void build(const ProfileState& state);
  void onState(const ProfileState& state);
  void whenOnline(std::function<void(bool online)> then);
  void loadDataFromStorage();
  void fillFields(const ProfileMap& map);
  void showStoredUnits(const ProfileMap& map);
  void sendCheck(const QString& key, const QString& text);
  void sendUnitCheck(const QString& key, const QString& value);
  void save();
  void openChangePassword();

  ShellContext _shell;
  ProfileBloc& _bloc;
  UserRepoProvider& _userRepo;
  std::unique_ptr<SecureStorageProvider> _storage;
  ProfilePhoto* _photo = nullptr;
  FloatingLabelTextFormField* _firstName = nullptr;
  FloatingLabelTextFormField* _lastName = nullptr;
  FloatingLabelTextFormField* _company = nullptr;
  FloatingLabelTextFormField* _designation = nullptr;
  FloatingLabelTextFormField* _email = nullptr;
  FloatingLabelTextFormField* _phone = nullptr;
  FloatingLabelTextFormField* _password = nullptr;
  CustomDropDown* _dimension = nullptr;
  CustomDropDown* _power = nullptr;
  CustomDropDown* _force = nullptr;
  CustomElevatedButton* _saveButton = nullptr;
};

}  // namespace quorvel
