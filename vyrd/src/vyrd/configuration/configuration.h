// Per-environment settings of the identity SDK: the app client id, one base URL per service
// (absolute https, no trailing slash) and the corporate pinned root.
#pragma once

#include <map>
#include <string>

#include "vyrd/utils/crypto_utils.h"

namespace vyrd {

struct Configuration {
  std::string appClientId;
  std::string applicationManagementServiceUrl;
  std::string authenticationManagementServiceUrl;
  std::string userManagementServiceUrl;
  std::string profileManagementServiceUrl;
  std::string fileManagementServiceUrl;
  std::string emailManagementServiceUrl;
  std::string imageManagementServiceUrl;
  std::string roleManagementServiceUrl;
  std::string videoManagementServiceUrl;
  std::string otaManagementServiceUrl;
  std::string consentOptionManagementServiceUrl;
  std::string userConsentManagementServiceUrl;
  std::string secretManagementServiceUrl;
  // PEM text of the corporate root, the sixth pinned root (a deployment setting).
  std::string corporateRootPem;
  // Extends the app client id to the key of the stored secret (a setting shared with the
  // service that encrypts it).
  char secretKeyFiller = kSecretKeyFiller;

  // The configuration of an environment ("dev", "stage", "prod" or "sandbox", exact case):
  // every service URL lies under that environment's identity base URL from the settings.
  // Throws InvalidParameterException ("Configuration", "Incorrect environment passed.") for
  // another name, and when the settings hold no base URL for the environment.
  static Configuration load(const std::string& environment, const std::string& appClientId,
                            const std::map<std::string, std::string>& identityBaseUrls,
                            const std::string& corporateRootPem);
  // Every service under one identity base URL (a trailing slash is dropped).
  static Configuration forIdentityBase(const std::string& identityBaseUrl,
                                       const std::string& appClientId,
                                       const std::string& corporateRootPem);

  // Diagnostics: the twelve URLs from the application to the user-consent service. Never the
  // app client id (the secret key is built from it) nor the secret service URL.
  std::string toString() const;
};

}  // namespace vyrd
