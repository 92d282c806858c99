// The identity service's user operations for the account features. Every operation is blocking
// (run it off the UI thread) and never throws: failures come back as result values.
#pragma once

#include <string>
#include <utility>

#include "vyrd/provider/vyrd_sdk_provider.h"
#include "vyrd/vyrd.h"

namespace quorvel {

class UserRepoProvider {
 public:
  // The phone number sent with every registration; the service requires one.
  static constexpr const char* kPlaceholderPhone = "+10000000000";

  explicit UserRepoProvider(vyrd::VYRD& vyrd, std::string placeholderPhone = kPlaceholderPhone)
      : vyrd(vyrd), vyrdSdkProvider(vyrd), _placeholderPhone(std::move(placeholderPhone)) {}

  // ("200", email) on success; (backend code, error) for a 400; (status, error) for another
  // status; ("500", "") for anything else.
  std::pair<std::string, std::string> createUser(const std::string& email,
                                                 const std::string& password,
                                                 const std::string& username);
  // The answer's message ("success"); the backend code of a 400; else "500".
  std::string verifyEmailAccount(const std::string& email, const std::string& code);
  bool resendVerificationCode(const std::string& email);
  bool verifyEmailForResetPassword(const std::string& email);
  // "success"; the backend code of a 400; else "500" (a code that is no decimal number too).
  std::string resetPassword(const std::string& email, const std::string& code,
                            const std::string& newPassword);
  // "success"; "UnAuthorised" for a lost session or a 401; the backend code of a 400; else "500".
  std::string changePassword(const std::string& newPassword, const std::string& oldPassword);

  vyrd::VYRD& vyrd;
  vyrd::VyrdSdkProvider vyrdSdkProvider;

 private:
  std::string _placeholderPhone;
};

// The registration errors that the form shows under their own field.
struct ApiErrorCode {
  static bool checkIfKnownRegistrationError(const std::string& code);
};

}  // namespace quorvel
