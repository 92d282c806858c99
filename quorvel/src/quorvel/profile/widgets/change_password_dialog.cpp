/*
 * Shows the form for a new password and, after a successful reset, a success page in the same
 * card. Each edit goes to the cubit first; edited() then marks the field and calls build(), which
 * sets the page, the button and the error texts from the cubit's state. The validators also read
 * that state, so the cubit has to be updated before a field is validated. A lost session closes
 * the dialog after telling the profile holder.
 */
#include "quorvel/profile/widgets/change_password_dialog.h"

#include <QStackedLayout>
#include <QVBoxLayout>

#include "quorvel/profile/state/profile_bloc.h"
#include "quorvel/shared/widgets/floating_label_text_form_field.h"
#include "quorvel/shared/widgets/password_field.h"
#include "quorvel/shared/widgets/primary_action.h"
#include "quorvel/shared/widgets/state_binding.h"
#include "quorvel/shared/widgets/success_dialog.h"

namespace quorvel {

using ChangePasswordKind = ChangePasswordState::Kind;

namespace {
// The messages use an empty string for no error, while a field's validator wants nullopt for it.
std::optional<QString> errorOrNone(const QString& message) {
  if (message.isEmpty()) return std::nullopt;
  return message;
}
}  // namespace

ChangePasswordDialog::ChangePasswordDialog(const ShellContext& shell, UserRepoProvider& repo,
                                           ProfileBloc* profile, QWidget* parent)
    : AccountDialog(parent, 598, 0),
      _shell(shell),
      _profile(profile),
      _cubit(std::make_unique<ChangePasswordCubit>(repo)) {
  setObjectName("change_password_dialog");
  fitCardToWindow(shell);
  _pages = new QStackedLayout();
  cardLayout()->addLayout(_pages);

  auto* form = new QWidget(card());
  auto* column = new QVBoxLayout(form);
  column->setContentsMargins(40, 32, 40, 32);
  column->setSpacing(12);
  auto* title = accountText("Enter New Password", 24, Qt::black, form, true);
  title->setObjectName("title_enter_new_password");
  title->setAlignment(Qt::AlignCenter);
  column->addWidget(title);
  auto* unique = accountText("Choose a strong password that’s unique.", 14, Qt::black, form);
  unique->setObjectName("text_unique_password");
  unique->setAlignment(Qt::AlignCenter);
  column->addWidget(unique);

  _old = makePasswordField("Enter old password", "old_password_field", form);
  _old->setValidator([this](const QString&) {
    return errorOrNone(ChangePasswordCubit::oldPasswordMessage(_cubit->state()));
  });
  _old->setOnChanged([this](const QString& text) {
    _cubit->updateOldPassword(text);
    edited(_old);
  });
  column->addWidget(_old);
  _new = makePasswordField("Enter new password", "new_password_field", form);
  _new->setValidator([this](const QString&) {
    return errorOrNone(ChangePasswordCubit::newPasswordMessage(_cubit->state()));
  });
  _new->setOnChanged([this](const QString& text) {
    _cubit->updatePassword(text);
    edited(_new);
  });
  column->addWidget(_new);
  _confirm = makePasswordField("Confirm Password", "confirm_password_field", form);
  // Checked against the new password in the cubit, not the other field. After "abc1" in both,
  // changing the new one to "abc12" makes this field show the mismatch too, since build()
  // validates it again.
  _confirm->setValidator([this](const QString& text) -> std::optional<QString> {
    if (std::optional<QString>(text) == _cubit->state().password) return std::nullopt;
    return QString("Passwords do not match");
  });
  _confirm->setOnChanged([this](const QString& text) {
    _cubit->updateConfirmedPassword(text);
    edited(_confirm);
  });
  column->addWidget(_confirm);

  _resetButton = new SpinnerButton("Reset Password", form);
  _resetButton->setObjectName("reset_password_button");
  setPrimaryAction(_resetButton);
  _resetButton->setMinimumSize(260, 48);
  // A copy for the button's action, which runs after the constructor's shell reference is out of
  // scope.
  ShellContext context = shell;
  _resetButton->setAction([this, context] {
    context.logEvent("change_password");
    _cubit->resetPassword();
  });
  column->addWidget(_resetButton, 0, Qt::AlignHCenter);
  auto* back = new LinkButton(
      "Back", Qt::black, [this] { close(); }, form);
  back->setObjectName("back_button");
  column->addWidget(back, 0, Qt::AlignHCenter);
  // Added first, so it is page 0; the success page below becomes 1. build() relies on this order.
  _pages->addWidget(form);

  AppRouter* router = shell.router;
  auto* success = new SuccessWidget(
      "Password Reset Successfully",
      [router] {
        if (router) goToRoute(*router, Routes::dashboard);
      },
      false, this, card());
  _pages->addWidget(success);

  // Bound last because build() uses _pages and _resetButton, which must exist by then.
  consumeState(
      *_cubit, this, [this](const ChangePasswordState& state) { onState(state); },
      [this](const ChangePasswordState& state) { build(state); });
}

ChangePasswordDialog::~ChangePasswordDialog() = default;

// Calls build() directly, so the field is validated even when the cubit has no new state to emit.
void ChangePasswordDialog::edited(OutlinedTextField* field) {
  _edited.insert(field);
  build(_cubit->state());
}

void ChangePasswordDialog::build(const ChangePasswordState& state) {
  _pages->setCurrentIndex(state.resetPasswordResult == QString("success") ? 1 : 0);
  _resetButton->setCanAct(!state.isRequested() && ChangePasswordCubit::isFormComplete(state));
  _resetButton->setBusy(state.is(ChangePasswordKind::ChangePasswordRequestedState));
  // Untouched fields are left out, so an empty form opens without errors; a touched one is checked
  // again on each build.
  for (OutlinedTextField* field : _edited) field->validate();
}

// Without a profile holder the dialog just closes.
void ChangePasswordDialog::onState(const ChangePasswordState& state) {
  if (!state.is(ChangePasswordKind::UnAuthorisedState)) return;
  if (_profile) _profile->add(UnAuthorisedAccessEvent{});
  close();
}

}  // namespace quorvel
