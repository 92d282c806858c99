// The change-password dialog's holder; it lives as long as the dialog.
#pragma once

#include <QString>
#include <optional>

#include <qcoro/qcorotask.h>

#include "quorvel/shared/state/state_holder.h"
#include "quorvel/user/repos/user_repo_provider.h"

namespace quorvel {

struct ChangePasswordState {
  // UnAuthorisedState is a kind of ChangePasswordRequestedState (isRequested() holds for both).
  enum class Kind { ChangePasswordState, ChangePasswordRequestedState, UnAuthorisedState };
  Kind kind = Kind::ChangePasswordState;
  std::optional<QString> password{};
  std::optional<QString> oldPassword{};
  std::optional<QString> confirmedPassword{};
  std::optional<QString> resetPasswordResult{};  // one-shot

  bool is(Kind k) const { return kind == k; }
  bool isRequested() const { return kind != Kind::ChangePasswordState; }
  bool operator==(const ChangePasswordState&) const = default;
};

class ChangePasswordCubit : public Cubit<ChangePasswordState> {
 public:
  explicit ChangePasswordCubit(UserRepoProvider& repo, QObject* parent = nullptr)
      : Cubit(ChangePasswordState{}, parent), _repo(repo) {}

  void updateOldPassword(const QString& text);
  void updatePassword(const QString& text);
  void updateConfirmedPassword(const QString& text);
  QCoro::Task<> resetPassword();

  static bool isFormComplete(const ChangePasswordState& state);
  // Messages under the two password fields; empty when none.
  static QString oldPasswordMessage(const ChangePasswordState& state);
  static QString newPasswordMessage(const ChangePasswordState& state);

 private:
  ChangePasswordState copy() const;
  UserRepoProvider& _repo;
};

}  // namespace quorvel
