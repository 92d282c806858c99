#include "quorvel/user/repos/user_repo_provider.h"

#include <charconv>
#include <cstdint>

#include "vyrd/errors/errors.h"

namespace quorvel {

std::pair<std::string, std::string> UserRepoProvider::createUser(const std::string& email,
                                                                 const std::string& password,
                                                                 const std::string& username) {
  try {
    vyrd::UserCreateRequest request{email, username, _placeholderPhone, password, "en-US"};
    vyrd.userManager().create(request);
    return {"200", email};
  } catch (const vyrd::HttpRequestError& e) {
    if (e.statusCode == 400) return {e.code, e.error};
    return {std::to_string(e.statusCode), e.error};
  } catch (...) {
    return {"500", ""};
  }
}

std::string UserRepoProvider::verifyEmailAccount(const std::string& email,
                                                 const std::string& code) {
  try {
    return vyrd.userManager().verify({email, code}).message;
  } catch (const vyrd::HttpRequestError& e) {
    if (e.statusCode == 400) return e.code;
    return "500";
  } catch (...) {
    return "500";
  }
}

bool UserRepoProvider::resendVerificationCode(const std::string& email) {
  try {
    return vyrd.userManager().resendVerification({email}).message == "success";
  } catch (...) {
    return false;
  }
}

bool UserRepoProvider::verifyEmailForResetPassword(const std::string& email) {
  try {
    vyrd::UserResetPasswordRequest request;
    request.email = email;
    return vyrd.userManager().resetPassword(request).message == "success";
  } catch (...) {
    return false;
  }
}

std::string UserRepoProvider::resetPassword(const std::string& email, const std::string& code,
                                            const std::string& newPassword) {
  std::int64_t secret = 0;
  const char* end = code.data() + code.size();
  auto [ptr, ec] = std::from_chars(code.data(), end, secret);
  if (code.empty() || ec != std::errc() || ptr != end) return "500";
  try {
    vyrd::UserSetPasswordRequest request{email, secret, newPassword};
    return vyrd.userManager().setPassword(request).message == "success" ? "success" : "500";
  } catch (const vyrd::HttpRequestError& e) {
    if (e.statusCode == 400) return e.code;
    return "500";
  } catch (...) {
    return "500";
  }
}

std::string UserRepoProvider::changePassword(const std::string& newPassword,
                                             const std::string& oldPassword) {
  try {
    auto session = vyrd.authenticationManager().getAuthenticationStoreData();
    vyrd::UserChangePasswordRequest request{session.userId, oldPassword, newPassword};
    auto call = [&] { return vyrd.userManager().changePassword(request); };
    return vyrdSdkProvider.handleApiCallBack(call).message == "success" ? "success" : "500";
  } catch (const vyrd::UnauthorizedException&) {
    return "UnAuthorised";
  } catch (const vyrd::HttpRequestError& e) {
    if (e.statusCode == 401) return "UnAuthorised";
    if (e.statusCode == 400) return e.code;
    return "500";
  } catch (...) {
    return "500";
  }
}

bool ApiErrorCode::checkIfKnownRegistrationError(const std::string& code) {
  return code == "SRV_10007" || code == "SRV_10009" || code == "SRV_10015" || code == "SRV_10010" ||
         code == "SRV_10014";
}

}  // namespace quorvel
