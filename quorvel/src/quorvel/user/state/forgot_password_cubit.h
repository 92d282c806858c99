// The forgotten-password flow: e-mail step, code and new-password step, success. One holder
// serves the whole process; every opening of the dialog starts again with loadState().
#pragma once

#include <QString>
#include <functional>
#include <optional>
#include <string>

#include <qcoro/qcorotask.h>

#include "quorvel/shared/state/state_holder.h"
#include "quorvel/user/repos/user_repo_provider.h"

namespace quorvel {

enum class ForgotPasswordEnum { reEnterEmail, setNewPassword, passwordResetSuccess };
QString toString(ForgotPasswordEnum value);

struct ForgotPasswordState {
  enum class Kind {
    ForgotPasswordState,
    EmailVerificationRequestedState,
    RestPasswordRequestedState
  };
  Kind kind = Kind::ForgotPasswordState;
  std::optional<QString> email{};
  std::optional<QString> password{};
  std::optional<QString> confirmedPassword{};
  std::optional<QString> verificationCode{};
  std::optional<ForgotPasswordEnum> forgotPasswordEnum{};
  std::optional<bool> emailVerificationResult{};  // one-shot
  std::optional<QString> resetPasswordResult{};   // one-shot
  std::optional<bool> isResendEnabled{};

  bool is(Kind k) const { return kind == k; }
  // The request states compare by their tag (and the code request also by its address).
  bool operator==(const ForgotPasswordState& other) const;
};

class ForgotPasswordCubit : public Cubit<ForgotPasswordState> {
 public:
  using EventLog = std::function<void(const std::string&)>;
  // `logEvent` (required, std::invalid_argument) receives the reset's usage event.
  ForgotPasswordCubit(UserRepoProvider& repo, EventLog logEvent, QObject* parent = nullptr);

  static ForgotPasswordState initialState();

  void loadState();
  void updateEmail(const QString& text);
  void updatePassword(const QString& text);
  void updateConfirmedPassword(const QString& text);
  void updateVerificationCode(const QString& text);
  QCoro::Task<> sendCodeToEmail(bool isResendVerificationCode = false);
  void proceedToSetNewPassword();
  void enableResendVerificationCode();
  QCoro::Task<> resetPassword();

  // The new-password step's button may act.
  static bool isNewPasswordStepComplete(const ForgotPasswordState& state);
  // Messages of the dialog's fields; empty when none.
  static QString validatePassword(const std::optional<QString>& text);
  static QString validateEmail(const std::optional<QString>& text);
  static QString codeMessage(const ForgotPasswordState& state);
  static QString newPasswordMessage(const ForgotPasswordState& state);

 private:
  // A plain copy: the one-shot results are dropped.
  ForgotPasswordState copy() const;

  UserRepoProvider& _repo;
  EventLog _logEvent;
  // Bumped by loadState(): an answer to a request of an earlier opening is ignored.
  int _generation = 0;
};

}  // namespace quorvel
