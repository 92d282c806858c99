#include "vyrd/secret/secret_manager.h"

#include "vyrd/request/request.h"
#include "vyrd/utils/crypto_utils.h"
#include "vyrd/utils/json_text.h"

namespace vyrd {

bool SecretGetRequest::isValid() const {
  failIf(absentOrEmpty(secretKey), "SecretGetRequest", "missing secretKey");
  return true;
}

SecretManager::SecretManager(std::shared_ptr<StringStore> store, const HTTP& http,
                             const Configuration& configuration_)
    : Manager(std::move(store), http, "SecretManager"),
      configuration(configuration_),
      client(http, configuration_.secretManagementServiceUrl) {}

std::optional<SecretGetResponse> SecretManager::get(const SecretGetRequest& request) const {
  request.isValid();
  auto auth = addAuthToClient();
  auto encrypted = client.get(request, auth);
  if (!encrypted) return std::nullopt;
  try {
    return SecretGetResponse{
        decryptValue(*encrypted, configuration.appClientId, configuration.secretKeyFiller)};
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

}  // namespace vyrd
