#include "service_emulator/emulator_settings.h"

#include "quorvane_belt_data/provider/catalogue_release.h"
#include "service_emulator/crypto_util.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>
#include <stdexcept>

namespace service_emulator {
namespace {

void addUnique(std::vector<std::string>& list, const std::string& value) {
  if (!value.empty() && std::find(list.begin(), list.end(), value) == list.end()) {
    list.push_back(value);
  }
}

}  // namespace

EmulatorSettings EmulatorSettings::load(const std::string& settingsFile,
                                        const std::string& catalogueKeyFile) {
  std::ifstream in(settingsFile);
  if (!in) {
    throw std::runtime_error("cannot read the settings file " + settingsFile);
  }
  nlohmann::json json;
  try {
    json = nlohmann::json::parse(in);
  } catch (const nlohmann::json::exception& error) {
    throw std::runtime_error("the settings file " + settingsFile + " is not JSON: " + error.what());
  }
  EmulatorSettings settings;
  const auto flavors = json.value("flavors", nlohmann::json::object());
  for (const auto& [name, flavor] : flavors.items()) {
    if (!flavor.is_object()) {
      continue;
    }
    addUnique(settings.appClientIds, flavor.value("appClientId", ""));
    addUnique(settings.secretNames, flavor.value("sk", ""));
    const std::pair<std::string, std::string> credentials{flavor.value("clientId", ""),
                                                          flavor.value("clientSecret", "")};
    if (!credentials.first.empty() &&
        std::find(settings.clientCredentials.begin(), settings.clientCredentials.end(),
                  credentials) == settings.clientCredentials.end()) {
      settings.clientCredentials.push_back(credentials);
    }
  }
  if (settings.appClientIds.empty() || settings.clientCredentials.empty() ||
      settings.secretNames.empty()) {
    throw std::runtime_error("the settings file " + settingsFile +
                             " has no flavour with appClientId, clientId, clientSecret and sk");
  }
  const auto services = json.value("services", nlohmann::json::object());
  const auto identity = services.value("identity", nlohmann::json::object());
  const std::string filler = identity.value("secretKeyFiller", "#");
  if (filler.size() != 1) {
    throw std::runtime_error("services.identity.secretKeyFiller must be one character");
  }
  settings.secretKeyFiller = filler[0];
  const auto analytics = services.value("analytics", nlohmann::json::object());
  settings.measurementId = analytics.value("measurementId", "");
  settings.apiSecret = analytics.value("apiSecret", "");
  settings.catalogueKey = quorvane::CatalogueRelease::readKeySetting(catalogueKeyFile);
  return settings;
}

bool EmulatorSettings::knowsAppClient(const std::string& id) const {
  return std::find(appClientIds.begin(), appClientIds.end(), id) != appClientIds.end();
}

bool EmulatorSettings::acceptsClient(const std::string& id, const std::string& secret) const {
  return std::any_of(clientCredentials.begin(), clientCredentials.end(), [&](const auto& c) {
    return constantTimeEquals(c.first, id) && constantTimeEquals(c.second, secret);
  });
}

bool EmulatorSettings::knowsSecret(const std::string& name) const {
  return std::find(secretNames.begin(), secretNames.end(), name) != secretNames.end();
}

}  // namespace service_emulator
