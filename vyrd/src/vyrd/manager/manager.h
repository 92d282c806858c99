// Base of the service managers: the facade's store and HTTP layer, and the token header of
// authenticated requests.
#pragma once

#include <memory>
#include <string>

#include "vyrd/http/http.h"
#include "vyrd_store/store/store.h"

namespace vyrd {

using StringStore = vyrd_store::Store<std::string>;

class Manager {
 public:
  Manager(std::shared_ptr<StringStore> store, const HTTP& http, std::string className);
  virtual ~Manager() = default;

  // The "userToken" header carrying the latest stored access token, for one request. It is
  // never left on the shared client, so a request without it carries no token. An empty
  // stored token throws UnauthorizedException (thrower: this manager's class name); no stored
  // token at all throws std::runtime_error.
  HttpHeaders addAuthToClient() const;
  // Nothing stays on the shared client between requests; kept for callers ending a session.
  void removeAuthFromClient() const {}

  const std::string& className() const { return _className; }

 protected:
  // A stored text the operation needs; std::runtime_error naming the key when absent.
  std::string requiredEntry(const std::string& key) const;

  std::shared_ptr<StringStore> store;
  const HTTP& http;

 private:
  std::string _className;
};

}  // namespace vyrd
