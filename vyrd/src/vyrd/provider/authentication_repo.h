// Sign-in with the catalogue-key fetch: when no key is stored, the app signs in with its
// client credentials, reads the stored secret and keeps the decrypted key as "ec".
#pragma once

#include <exception>
#include <optional>
#include <string>

#include "vyrd/provider/api_result.h"
#include "vyrd/vyrd.h"

namespace vyrd {

struct LoginResult {
  ApiResult result = ApiResult::failure;
  // The user sign-in's answer on success.
  std::optional<AuthenticatedUserResponse> user;
  // The error that stopped a failed sign-in; empty when the catalogue-key step failed.
  std::exception_ptr error;
  // Signed in, but the catalogue key could not be fetched ("ec" is empty): the catalogues
  // cannot be opened until the next sign-in fetches it.
  bool withoutCatalogueKey = false;
};

class AuthenticationRepo {
 public:
  explicit AuthenticationRepo(VYRD& vyrd) : vyrd(vyrd) {}
  // Never throws. Diagnostics of a failed key fetch go to stderr without secrets.
  LoginResult login(const std::string& email, const std::string& password);

  VYRD& vyrd;

 private:
  // Fetches and stores "ec"; false when the client sign-in failed (the caller reports failure).
  bool fetchCatalogueKey();
};

}  // namespace vyrd
