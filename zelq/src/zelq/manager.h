// Base of the SDK's managers: the facade's HTTP client and the store holding the access token.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "vyrd_store/store/store.h"
#include "zelq/http.h"

namespace zelq {

using StringStore = vyrd_store::Store<std::string>;

class Manager {
 public:
  Manager(const HTTP& http, std::shared_ptr<StringStore> store, std::string className);
  virtual ~Manager() = default;

  // The "userToken" header carrying the access token stored under "access_token" right now,
  // for one request. An empty token throws UnauthorizedException (thrower: the manager's class
  // name, "Logout requires being authenticated."); no stored token throws std::runtime_error.
  Headers addAuthToClient() const;
  // The same for a request that must go out under the session of `account` (sessionAccount()
  // when it was made): a token of another account throws SessionChangedException, and the token
  // checked is the token sent.
  Headers addAuthToClient(const std::optional<std::string>& account) const;
  // The account of the session signed in now: the subject of the stored access token; the token
  // itself when it names none, and empty when none is stored.
  std::string sessionAccount() const;

  const std::string& className() const { return _className; }

 protected:
  const HTTP& http;
  std::shared_ptr<StringStore> store;

 private:
  std::string _className;
};

}  // namespace zelq
