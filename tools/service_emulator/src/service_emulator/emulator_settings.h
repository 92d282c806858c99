#pragma once

#include <string>
#include <utility>
#include <vector>

namespace service_emulator {

// What the emulator takes from the application's settings file and the catalogue key file.
struct EmulatorSettings {
  std::vector<std::string> appClientIds;
  std::vector<std::pair<std::string, std::string>> clientCredentials;  // id, secret
  std::vector<std::string> secretNames;
  std::string catalogueKey;
  char secretKeyFiller = '#';
  std::string measurementId;
  std::string apiSecret;

  // Throws std::runtime_error with a message naming the file or the missing entry.
  static EmulatorSettings load(const std::string& settingsFile,
                               const std::string& catalogueKeyFile);

  bool knowsAppClient(const std::string& id) const;
  bool acceptsClient(const std::string& id, const std::string& secret) const;
  bool knowsSecret(const std::string& name) const;
};

}  // namespace service_emulator
