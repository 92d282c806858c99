#include "zelq/manager.h"

#include <stdexcept>
#include <utility>

#include "zelq/errors.h"

namespace zelq {

Manager::Manager(const HTTP& http_, std::shared_ptr<StringStore> store_, std::string className)
    : http(http_), store(std::move(store_)), _className(std::move(className)) {}

Headers Manager::addAuthToClient() const {
  auto token = store->get("access_token");
  if (!token) throw std::runtime_error(_className + ": no access token is stored");
  if (token->empty()) {
    throw UnauthorizedException(_className, "Logout requires being authenticated.");
  }
  return {{"userToken", *token}};
}

}  // namespace zelq
