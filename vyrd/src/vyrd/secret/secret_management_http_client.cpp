#include "vyrd/secret/secret_management_http_client.h"

#include <utility>

#include "vyrd/utils/encoding.h"

namespace vyrd {

SecretManagementHttpClient::SecretManagementHttpClient(const HTTP& http_, std::string baseUrl_)
    : http(http_), baseUrl(std::move(baseUrl_)) {}

std::optional<std::string> SecretManagementHttpClient::get(const SecretGetRequest& request,
                                                           const HttpHeaders& auth) const {
  try {
    auto url = UrlBuilder(baseUrl).text("/secrets/").param("secretKey", *request.secretKey).build();
    auto answer = http.get(url, auth).body;
    if (!answer.is_object() || answer.empty() || !answer.begin()->is_string()) return std::nullopt;
    return base64Decode(answer.begin()->get<std::string>());
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

}  // namespace vyrd
