#include "vyrd/provider/authentication_repo.h"

#include <iostream>

namespace vyrd {

bool AuthenticationRepo::fetchCatalogueKey() {
  auto& store = *vyrd.store();
  auto& auth = vyrd.authenticationManager();
  try {
    auto clientId = store.get("clientId");
    auto clientSecret = store.get("clientSecret");
    std::string secretKey = store.get("sk").value_or("");
    auto app = auth.authenticateClientApp({clientId, clientSecret});
    if (app.accessToken.empty()) return false;
    auto secret = vyrd.secretManager().get({secretKey});
    store.add("ec", secret ? secret->value : std::string());
    auth.removeAuthFromClient();
    auth.clearStore();
    return true;
  } catch (const vyrd_store::EndedByClosing&) {
    // The application is closing: nothing failed that anyone need hear of.
    return false;
  } catch (const std::exception& error) {
    std::cerr << "Secret retrieval failed: " << error.what() << '\n';
    return false;
  }
}

LoginResult AuthenticationRepo::login(const std::string& email, const std::string& password) {
  LoginResult outcome;
  try {
    auto ec = vyrd.store()->get("ec");
    if (!ec || ec->empty()) {
      if (!fetchCatalogueKey()) return outcome;
      outcome.withoutCatalogueKey = vyrd.store()->get("ec").value_or("").empty();
    }
    vyrd.store()->add("last_sync_timestamp", "0");
    outcome.user = vyrd.authenticationManager().authenticateUser({email, password});
    outcome.result = ApiResult::success;
  } catch (...) {
    outcome = LoginResult{};
    outcome.error = std::current_exception();
  }
  return outcome;
}

}  // namespace vyrd
