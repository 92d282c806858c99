#include "vyrd/configuration/configuration.h"

#include <utility>

#include "vyrd/errors/errors.h"

namespace vyrd {

Configuration Configuration::load(const std::string& environment, const std::string& appClientId,
                                  const std::map<std::string, std::string>& identityBaseUrls,
                                  const std::string& corporateRootPem) {
  if (environment != "dev" && environment != "stage" && environment != "prod" &&
      environment != "sandbox") {
    throw InvalidParameterException("Configuration", "Incorrect environment passed.");
  }
  auto it = identityBaseUrls.find(environment);
  if (it == identityBaseUrls.end() || it->second.empty()) {
    throw InvalidParameterException("Configuration", "No identity base URL for the environment.");
  }
  return forIdentityBase(it->second, appClientId, corporateRootPem);
}

Configuration Configuration::forIdentityBase(const std::string& identityBaseUrl,
                                             const std::string& appClientId,
                                             const std::string& corporateRootPem) {
  std::string base = identityBaseUrl;
  while (!base.empty() && base.back() == '/') base.pop_back();
  auto service = [&](const char* prefix) { return base + prefix; };
  Configuration c;
  c.appClientId = appClientId;
  c.applicationManagementServiceUrl = service("/application");
  c.authenticationManagementServiceUrl = service("/authentication");
  c.userManagementServiceUrl = service("/user");
  c.profileManagementServiceUrl = service("/profile");
  c.fileManagementServiceUrl = service("/file");
  c.emailManagementServiceUrl = service("/email");
  c.imageManagementServiceUrl = service("/image");
  c.roleManagementServiceUrl = service("/role");
  c.videoManagementServiceUrl = service("/video");
  c.otaManagementServiceUrl = service("/ota");
  c.consentOptionManagementServiceUrl = service("/consent-option");
  c.userConsentManagementServiceUrl = service("/user-consent");
  c.secretManagementServiceUrl = service("/secret");
  c.corporateRootPem = corporateRootPem;
  return c;
}

std::string Configuration::toString() const {
  const std::pair<const char*, const std::string*> fields[] = {
      {"applicationManagementServiceUrl", &applicationManagementServiceUrl},
      {"authenticationManagementServiceUrl", &authenticationManagementServiceUrl},
      {"userManagementServiceUrl", &userManagementServiceUrl},
      {"profileManagementServiceUrl", &profileManagementServiceUrl},
      {"fileManagementServiceUrl", &fileManagementServiceUrl},
      {"emailManagementServiceUrl", &emailManagementServiceUrl},
      {"imageManagementServiceUrl", &imageManagementServiceUrl},
      {"roleManagementServiceUrl", &roleManagementServiceUrl},
      {"videoManagementServiceUrl", &videoManagementServiceUrl},
      {"otaManagementServiceUrl", &otaManagementServiceUrl},
      {"consentOptionManagementServiceUrl", &consentOptionManagementServiceUrl},
      {"userConsentManagementServiceUrl", &userConsentManagementServiceUrl},
  };
  std::string text = "Configuration {";
  for (const auto& [name, value] : fields) text += std::string("\n\t") + name + ": " + *value;
  return text + "\n}";
}

}  // namespace vyrd
