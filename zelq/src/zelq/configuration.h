// Per-environment settings of the drive-history SDK.
#pragma once

#include <map>
#include <string>

namespace zelq {

struct Configuration {
  std::string appClientId;
  // Base URL of the drive-history service, without a trailing slash.
  std::string applicationManagementServiceUrl;
  // PEM text of the corporate root, the sixth pinned root (a deployment setting).
  std::string corporateRootPem;

  // "dev", "stage", "prod" or "sandbox" (exact case); "sandbox" uses the "prod" base URL.
  // Throws InvalidParameterException ("Configuration", "Incorrect environment passed.") for
  // another name, and when the settings hold no base URL for the environment.
  static Configuration load(const std::string& environment, const std::string& appClientId,
                            const std::map<std::string, std::string>& baseUrls,
                            const std::string& corporateRootPem);

  // "Configuration {", one tab-indented line per field, "}". The root is not shown.
  std::string toString() const;
};

}  // namespace zelq
