#include "vyrd/manager/manager.h"

#include <stdexcept>
#include <utility>

#include "vyrd/errors/errors.h"

namespace vyrd {

Manager::Manager(std::shared_ptr<StringStore> store_, const HTTP& http_, std::string className)
    : store(std::move(store_)), http(http_), _className(std::move(className)) {}

std::string Manager::requiredEntry(const std::string& key) const {
  auto value = store->get(key);
  if (!value) throw std::runtime_error(_className + ": no \"" + key + "\" in the store");
  return *value;
}

HttpHeaders Manager::addAuthToClient() const {
  std::string token = requiredEntry("access_token");
  if (token.empty()) {
    throw UnauthorizedException(_className, "Logout requires being authenticated.");
  }
  return {{"userToken", token}};
}

}  // namespace vyrd
