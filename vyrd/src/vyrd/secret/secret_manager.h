// Reads and decrypts a stored secret of the identity service (the catalogue key).
#pragma once

#include <optional>

#include "vyrd/configuration/configuration.h"
#include "vyrd/manager/manager.h"
#include "vyrd/secret/secret_management_http_client.h"

namespace vyrd {

class SecretManager : public Manager {
 public:
  SecretManager(std::shared_ptr<StringStore> store, const HTTP& http,
                const Configuration& configuration);
  // Validity check and token first (their errors propagate); any failure of the read or the
  // decryption then gives none.
  std::optional<SecretGetResponse> get(const SecretGetRequest& request) const;

 private:
  const Configuration& configuration;
  SecretManagementHttpClient client;
};

}  // namespace vyrd
