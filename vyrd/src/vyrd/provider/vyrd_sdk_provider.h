// The session guard in front of every authenticated repository call.
#pragma once

#include <optional>
#include <string>
#include <type_traits>
#include <utility>

#include "vyrd/vyrd.h"

namespace vyrd {

class VyrdSdkProvider {
 public:
  explicit VyrdSdkProvider(VYRD& vyrd) : vyrd(vyrd) {}

  // Checks (and, when the access token has expired, refreshes) the session, then runs the
  // callback and gives its result. A missing session or a refused refresh clears the session
  // and throws UnauthorizedException "AuthExpired" without running the callback; other
  // failures of the check (network down, malformed entries) let the call go on.
  template <typename Callback>
  std::invoke_result_t<Callback> handleApiCallBack(Callback&& callback) {
    loginCheck();
    return std::forward<Callback>(callback)();
  }

  // The guard's check; throws as handleApiCallBack describes.
  void loginCheck();

  std::string toString() const { return "VyrdSdkProvider"; }

  VYRD& vyrd;

 private:
  [[noreturn]] void endSession();
};

}  // namespace vyrd
