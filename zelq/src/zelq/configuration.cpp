/*
 * Turns an environment name and a table of base URLs into settings, throwing before any are built
 * when either does not fit, and prints them as text.
 */
#include "zelq/configuration.h"

#include "zelq/errors.h"

namespace zelq {

Configuration Configuration::load(const std::string& environment, const std::string& appClientId,
                                  const std::map<std::string, std::string>& baseUrls,
                                  const std::string& corporateRootPem) {
  if (environment != "dev" && environment != "stage" && environment != "prod" &&
      environment != "sandbox") {
    throw InvalidParameterException("Configuration", "Incorrect environment passed.");
  }
  // "sandbox" has no entry of its own looked up: it reads the one under "prod".
  const std::string key = environment == "sandbox" ? "prod" : environment;
  auto it = baseUrls.find(key);
  if (it == baseUrls.end() || it->second.empty()) {
    throw InvalidParameterException("Configuration",
                                    "No drive-history base URL for the environment.");
  }
  // The HTTP client appends "/drive-history" to this, so a slash left here would be doubled:
  // "host/api//" becomes "host/api".
  std::string base = it->second;
  while (!base.empty() && base.back() == '/') base.pop_back();
  return Configuration{appClientId, base, corporateRootPem};
}

std::string Configuration::toString() const {
  return "Configuration {\n\tappClientId: " + appClientId +
         "\n\tapplicationManagementServiceUrl: " + applicationManagementServiceUrl + "\n}";
}

}  // namespace zelq
