#include "quorvel/shared/flavor/flavor.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace quorvel {
namespace {

nlohmann::json settingsWith(nlohmann::json prod) {
  return {{"qvelEnv", "prod"}, {"flavors", {{"prod", std::move(prod)}}}};
}

nlohmann::json completeFlavor() {
  return {{"cmsEnv", "prod"},   {"zelqEnv", "prod"},       {"appClientId", "app-id"},
          {"clientId", "c-id"}, {"clientSecret", "c-sec"}, {"sk", "secret-name"}};
}

TEST(Flavor, BuildTableComesFromTheSettingsWithTheActiveFlavourComplete) {
  const FlavorConfig& config = Flavor::flavorConfig();
  EXPECT_EQ(config.qvelEnv, "prod");
  EXPECT_TRUE(config.isProduction());
  for (const char* name : {"stage", "dev", "prod"}) {
    ASSERT_TRUE(config.flavors.contains(name)) << name;
    for (const char* key : FlavorConfig::kKeys) {
      EXPECT_FALSE(config.flavors.at(name).at(key).empty()) << name << " " << key;
    }
  }
  EXPECT_EQ(&config.active(), &config.flavors.at("prod"));
}

TEST(Flavor, IncompleteOrUnknownFlavourIsRefusedWithoutShowingValues) {
  nlohmann::json lacking = completeFlavor();
  lacking.erase("clientSecret");
  try {
    Flavor::fromSettings(settingsWith(lacking)).active();
    FAIL() << "a flavour without clientSecret was accepted";
  } catch (const std::out_of_range& e) {
    EXPECT_NE(std::string(e.what()).find("clientSecret"), std::string::npos);
    EXPECT_EQ(std::string(e.what()).find("c-id"), std::string::npos);
  }

  nlohmann::json unknown = settingsWith(completeFlavor());
  unknown["qvelEnv"] = "qa";
  EXPECT_THROW(Flavor::fromSettings(unknown).active(), std::out_of_range);

  nlohmann::json notText = completeFlavor();
  notText["sk"] = 7;
  EXPECT_THROW(Flavor::fromSettings(settingsWith(notText)), std::invalid_argument);
  EXPECT_THROW(Flavor::fromSettings(nlohmann::json::object()), std::invalid_argument);
}

}  // namespace
}  // namespace quorvel
