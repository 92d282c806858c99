#include "vyrd/utils/jwt.h"

#include <stdexcept>

#include "vyrd/utils/encoding.h"
#include "vyrd/utils/json_text.h"

namespace vyrd {

Json jwtClaims(const std::string& token) {
  auto first = token.find('.');
  auto second = first == std::string::npos ? std::string::npos : token.find('.', first + 1);
  if (second == std::string::npos || token.find('.', second + 1) != std::string::npos) {
    throw std::invalid_argument("token is not a compact JSON Web Token");
  }
  const std::string payload = base64UrlDecode(token.substr(first + 1, second - first - 1));
  if (nestedDeeperThan(payload)) throw std::invalid_argument("token payload nests too deeply");
  Json claims = Json::parse(payload, nullptr, false);
  if (!claims.is_object()) throw std::invalid_argument("token payload is not a JSON object");
  return claims;
}

}  // namespace vyrd
