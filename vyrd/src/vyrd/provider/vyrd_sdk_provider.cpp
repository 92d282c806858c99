#include "vyrd/provider/vyrd_sdk_provider.h"

#include "vyrd/errors/errors.h"

namespace vyrd {

void VyrdSdkProvider::endSession() {
  auto& auth = vyrd.authenticationManager();
  auth.removeAuthFromClient();
  auth.clearStore();
  throw UnauthorizedException(toString(), "AuthExpired");
}

void VyrdSdkProvider::loginCheck() {
  std::optional<AuthenticationStoreDataResponse> session;
  try {
    session = vyrd.authenticationManager().loginCheck();
  } catch (const HttpRequestError&) {
    endSession();
  } catch (const std::exception&) {
    return;  // not a verdict on the session: let the call go on
  }
  if (!session) endSession();
}

}  // namespace vyrd
