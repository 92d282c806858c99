// The change-password dialog of the profile screen, with its own holder.
#pragma once

#include <QSet>
#include <memory>

#include "quorvel/shell/widgets/account_controls.h"
#include "quorvel/user/state/change_password_cubit.h"

class QStackedLayout;

namespace quorvel {

class FloatingLabelTextFormField;
class OutlinedTextField;
class ProfileBloc;

class ChangePasswordDialog : public AccountDialog {
  Q_OBJECT

 public:
  // A lost session is handed to `profile` (which signs the user out).
  ChangePasswordDialog(const ShellContext& shell, UserRepoProvider& repo, ProfileBloc* profile,
                       QWidget* parent = nullptr);
  ~ChangePasswordDialog() override;

  ChangePasswordCubit& cubit() { return *_cubit; }

 private:
  void build(const ChangePasswordState& state);
  void onState(const ChangePasswordState& state);
  void edited(OutlinedTextField* field);

  ShellContext _shell;
  ProfileBloc* _profile;
  std::unique_ptr<ChangePasswordCubit> _cubit;
  QStackedLayout* _pages = nullptr;
  FloatingLabelTextFormField* _old = nullptr;
  FloatingLabelTextFormField* _new = nullptr;
  FloatingLabelTextFormField* _confirm = nullptr;
  SpinnerButton* _resetButton = nullptr;
  QSet<OutlinedTextField*> _edited;
};

}  // namespace quorvel
