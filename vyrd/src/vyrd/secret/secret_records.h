// Request and answer of the secret service.
#pragma once

#include <optional>
#include <string>

namespace vyrd {

struct SecretGetRequest {
  std::optional<std::string> secretKey;
  bool isValid() const;
};

struct SecretGetResponse {
  std::string value;  // the decrypted secret
};

}  // namespace vyrd
