#include "quorvel/shared/flavor/flavor.h"

#include <stdexcept>

#include "quorvel/shared/settings/app_settings.h"

namespace quorvel {

const FlavorMap& FlavorConfig::active() const {
  const auto found = flavors.find(qvelEnv);
  if (found == flavors.end()) throw std::out_of_range("No flavour named \"" + qvelEnv + "\"");
  for (const char* key : kKeys) {
    if (!found->second.contains(key)) {
      throw std::out_of_range("Flavour \"" + qvelEnv + "\" lacks the key " + key);
    }
  }
  return found->second;
}

FlavorConfig Flavor::fromSettings(const nlohmann::json& settings) {
  FlavorConfig config;
  if (!settings.is_object() || !settings.contains("qvelEnv") || !settings["qvelEnv"].is_string()) {
    throw std::invalid_argument("Settings: qvelEnv missing or not a text");
  }
  config.qvelEnv = settings["qvelEnv"].get<std::string>();
  if (!settings.contains("flavors") || !settings["flavors"].is_object()) {
    throw std::invalid_argument("Settings: flavors missing or not an object");
  }
  for (const auto& [name, values] : settings["flavors"].items()) {
    if (!values.is_object())
      throw std::invalid_argument("Settings: flavour " + name + " is no map");
    FlavorMap map;
    for (const auto& [key, value] : values.items()) {
      if (!value.is_string()) {
        throw std::invalid_argument("Settings: flavour " + name + " key " + key + " is no text");
      }
      map.emplace(key, value.get<std::string>());
    }
    config.flavors.emplace(name, std::move(map));
  }
  return config;
}

const FlavorConfig& Flavor::flavorConfig() {
  static const FlavorConfig config = fromSettings(AppSettings::all());
  return config;
}

}  // namespace quorvel
