// The build's flavour table: the active flavour's name and, per flavour, the environment names
// and client credentials. Read from the settings file, never written in code.
#pragma once

#include <array>
#include <map>
#include <string>

#include <nlohmann/json.hpp>

namespace quorvel {

using FlavorMap = std::map<std::string, std::string>;

struct FlavorConfig {
  // The keys every flavour map holds.
  static constexpr std::array<const char*, 6> kKeys = {"cmsEnv",   "zelqEnv",      "appClientId",
                                                       "clientId", "clientSecret", "sk"};

  std::string qvelEnv;                       // name of the active flavour
  std::map<std::string, FlavorMap> flavors;  // "stage", "dev", "prod"

  // The map of the active flavour. Throws std::out_of_range naming the flavour, or the key it
  // lacks, when there is no such flavour or its map is incomplete (values are never named).
  const FlavorMap& active() const;
  bool isProduction() const { return qvelEnv == "prod"; }
};

class Flavor {
 public:
  Flavor() = delete;

  // The table of this build, read once from the settings.
  static const FlavorConfig& flavorConfig();
  // Reads a table from a settings document ("qvelEnv" and the maps under "flavors"). Throws
  // std::invalid_argument when a member is missing or is not a text.
  static FlavorConfig fromSettings(const nlohmann::json& settings);
};

}  // namespace quorvel
