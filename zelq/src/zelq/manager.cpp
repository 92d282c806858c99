#include "zelq/manager.h"

#include <stdexcept>
#include <utility>

#include "vyrd/utils/jwt.h"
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

namespace {

std::string accountOf(const std::string& token) {
  try {
    const Json claims = vyrd::jwtClaims(token);
    auto subject = claims.find("sub");
    if (subject != claims.end() && subject->is_string() && !subject->get<std::string>().empty()) {
      return subject->get<std::string>();
    }
  } catch (const std::invalid_argument&) {
    // Not a token that names its account.
  }
  return token;
}

}  // namespace

Headers Manager::addAuthToClient(const std::optional<std::string>& account) const {
  Headers headers = addAuthToClient();
  if (account && accountOf(headers.front().second) != *account) {
    throw SessionChangedException(_className,
                                  "The account signed in is not the one this request was made "
                                  "for; it was not sent.");
  }
  return headers;
}

std::string Manager::sessionAccount() const {
  const auto token = store->get("access_token");
  return token ? accountOf(*token) : std::string();
}

}  // namespace zelq
