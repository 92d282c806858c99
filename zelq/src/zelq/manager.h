// Base of the SDK's managers: the facade's HTTP client and the store holding the access token.
#pragma once

#include <memory>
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

  const std::string& className() const { return _className; }

 protected:
  const HTTP& http;
  std::shared_ptr<StringStore> store;

 private:
  std::string _className;
};

}  // namespace zelq
