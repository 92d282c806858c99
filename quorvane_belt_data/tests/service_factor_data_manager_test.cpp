#include "quorvane_belt_data/service_factor_data_manager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

#include "quorvane_belt_data/provider/asset_reader.h"
#include "quorvane_belt_data/provider/service_factor_provider.h"
#include "support/test_assets.h"

namespace quorvane {
namespace {

using nlohmann::json;

// A provider whose asset reader hands out `text` and records the key it was asked for.
ServiceFactorProvider providerOf(std::string text, std::string* requestedKey = nullptr) {
  return ServiceFactorProvider([text = std::move(text), requestedKey](std::string_view key) {
    if (requestedKey) *requestedKey = key;
    return text;
  });
}

std::string row(int r, int n, const char* i, const char* no, const char* c) {
  return "{\"driveRCategory\": " + std::to_string(r) +
         ", \"driveNCategory\": " + std::to_string(n) + ", \"IntermittentService\": " + i +
         ", \"NormalService\": " + no + ", \"ContinuousService\": " + c + "}";
}

ServiceFactorDataManager loadedManager(const std::string& rows) {
  ServiceFactorDataManager manager(providerOf("{\"data\": [" + rows + "]}"));
  manager.loadServiceFactorData();
  return manager;
}

std::vector<double> valuesOf(const ServiceFactorValues& values) {
  std::vector<double> out;
  for (const auto& [key, value] : values) out.push_back(value);
  return out;
}

void expectValues(const std::optional<ServiceFactorValues>& actual,
                  const std::vector<double>& expected) {
  ASSERT_TRUE(actual.has_value());
  const std::vector<double> values = valuesOf(*actual);
  ASSERT_EQ(values.size(), expected.size());
  for (std::size_t i = 0; i < values.size(); ++i) {
    EXPECT_NEAR(values[i], expected[i], 1e-12)
        << "entry " << i << " (" << (*actual)[i].first << ")";
  }
}

TEST(ServiceFactorProviderTest, MachineListsAndCategories) {
  const ServiceFactorProvider provider;
  ASSERT_EQ(provider.driveRList.size(), 20u);
  ASSERT_EQ(provider.driveNList.size(), 54u);
  EXPECT_TRUE(provider.data.empty());

  for (std::size_t i = 0; i < provider.driveRList.size(); ++i) {
    const ServiceFactorDriveData& d = provider.driveRList[i];
    EXPECT_EQ(d.id, d.name);
    EXPECT_EQ(d.category, i < 6 ? 1 : 2) << d.name;
    EXPECT_EQ(d.isGearReducer, d.name == "Gear Reducer") << d.name;
  }
  EXPECT_EQ(provider.driveRList[0].name, "DriveR- AC Normal Torque");
  EXPECT_EQ(provider.driveRList[5].name, "Internal Combustion Engines over 600 rev/min");
  EXPECT_EQ(provider.driveRList[6].name, "AC Hi -Torque");
  EXPECT_EQ(provider.driveRList[19].name, "Gear Reducer");

  for (std::size_t i = 0; i < provider.driveNList.size(); ++i) {
    const ServiceFactorDriveData& d = provider.driveNList[i];
    EXPECT_EQ(d.id, d.name);
    EXPECT_EQ(d.category, static_cast<int>(i) + 1) << d.name;
    EXPECT_FALSE(d.isGearReducer) << d.name;
  }
  EXPECT_EQ(provider.driveNList[0].name, "ACHE Fan Drive");
  EXPECT_EQ(provider.driveNList[17].name,
            "Fans & Blowers: Centrifugal, Induced Draft Exhausters < 10 Hp");
  EXPECT_EQ(provider.driveNList[53].name, "Woodworking Machinery: Circular Saw, Jointer, Planer");

  std::set<std::string> names;
  for (const auto& d : provider.driveNList) names.insert(d.name);
  EXPECT_EQ(names.size(), 54u) << "driven names are keys and must be unique";
}

TEST(ServiceFactorProviderTest, ManagerHandsOutTheProvidersOwnLists) {
  const ServiceFactorDataManager manager(providerOf("{}"));
  EXPECT_EQ(&manager.getDriveRList(), &manager.serviceFactorProvider.driveRList);
  EXPECT_EQ(&manager.getDriveNList(), &manager.serviceFactorProvider.driveNList);
}

TEST(ServiceFactorMapDataTest, ReadsARowAndIgnoresOtherKeys) {
  const auto r = ServiceFactorMapData::fromJson(json::parse(
      R"({"driveRCategory": 2, "driveNCategory": 44, "IntermittentService": 2.4,
          "NormalService": 2.6, "ContinuousService": 2.8, "note": "x"})"));
  EXPECT_EQ(r.driveRCategory, 2);
  EXPECT_EQ(r.driveNCategory, 44);
  EXPECT_DOUBLE_EQ(r.intermittentService, 2.4);
  EXPECT_DOUBLE_EQ(r.normalService, 2.6);
  EXPECT_DOUBLE_EQ(r.continuousService, 2.8);
  EXPECT_EQ(r.toString(), "2   44   2.4  2.6  2.8\n");
}

TEST(ServiceFactorMapDataTest, RejectsMissingAndMistypedKeys) {
  const char* bad[] = {
      R"({"driveNCategory": 1, "IntermittentService": 1.0, "NormalService": 1.0, "ContinuousService": 1.0})",
      R"({"driveRCategory": 1, "driveNCategory": 1, "IntermittentService": 2, "NormalService": 1.0, "ContinuousService": 1.0})",
      R"({"driveRCategory": 1.0, "driveNCategory": 1, "IntermittentService": 1.0, "NormalService": 1.0, "ContinuousService": 1.0})",
      R"({"driveRCategory": 1, "driveNCategory": "1", "IntermittentService": 1.0, "NormalService": 1.0, "ContinuousService": 1.0})",
      R"({"driveRCategory": 1, "driveNCategory": 1, "IntermittentService": 1.0, "NormalService": null, "ContinuousService": 1.0})",
      R"({"driveRCategory": 1, "driveNCategory": 1, "IntermittentService": 1.0, "NormalService": 1.0})",
      R"({"driveRCategory": 4294967296, "driveNCategory": 1, "IntermittentService": 1.0, "NormalService": 1.0, "ContinuousService": 1.0})",
      R"([1, 1, 1.0, 1.0, 1.0])",
  };
  for (const char* text : bad) {
    EXPECT_THROW(ServiceFactorMapData::fromJson(json::parse(text)), ServiceFactorTypeError) << text;
  }
}

TEST(ServiceFactorProviderTest, LoadsRowsInFileOrderFromTheAssetKey) {
  std::string key;
  ServiceFactorProvider provider = providerOf(
      "{\"data\": [" + row(1, 2, "1.1", "1.2", "1.3") + "," + row(2, 1, "1.4", "1.5", "1.6") + "]}",
      &key);
  provider.loadServiceFactorData();
  EXPECT_EQ(key, "packages/quorvane_belt_data/assets/service_factor.json");
  ASSERT_EQ(provider.data.size(), 2u);
  EXPECT_EQ(provider.data[0].driveNCategory, 2);
  EXPECT_EQ(provider.data[1].driveRCategory, 2);
}

TEST(ServiceFactorProviderTest, FailedOrEmptyLoadKeepsThePreviousTable) {
  const std::string good = "{\"data\": [" + row(1, 1, "1.5", "1.7", "2.0") + "]}";
  struct Case {
    const char* what;
    std::string text;
    bool throws;
  };
  const Case cases[] = {
      {"not JSON", "{\"data\": [", true},
      {"top level is an array", "[]", true},
      {"data is not an array", "{\"data\": {}}", true},
      {"an element is not an object", "{\"data\": [" + row(1, 1, "1.0", "1.0", "1.0") + ", 3]}",
       true},
      {"a later row is bad",
       "{\"data\": [" + row(1, 1, "1.0", "1.0", "1.0") + "," + row(1, 2, "1", "1.0", "1.0") + "]}",
       true},
      {"data is null", "{\"data\": null}", false},
      {"data is missing", "{\"rows\": []}", false},
  };
  for (const Case& c : cases) {
    std::string text = good;
    ServiceFactorProvider provider([&text](std::string_view) { return text; });
    provider.loadServiceFactorData();
    text = c.text;
    if (c.throws) {
      EXPECT_ANY_THROW(provider.loadServiceFactorData()) << c.what;
    } else {
      EXPECT_NO_THROW(provider.loadServiceFactorData()) << c.what;
    }
    ASSERT_EQ(provider.data.size(), 1u) << c.what;
    EXPECT_DOUBLE_EQ(provider.data[0].continuousService, 2.0) << c.what;
  }
}

TEST(ServiceFactorProviderTest, UnreadableAssetFailsTheLoad) {
  const std::filesystem::path previousRoot = AssetReader::assetRoot();
  AssetReader::setAssetRoot(test_support::sampleAssetDir() / "no such folder");
  ServiceFactorDataManager manager;
  EXPECT_THROW(manager.loadServiceFactorData(), AssetReadError);
  EXPECT_FALSE(manager.getServiceFactorData(1, 1, false).has_value());
  AssetReader::setAssetRoot(previousRoot);
}

TEST(ServiceFactorLookupTest, NothingBeforeTheLoad) {
  ServiceFactorDataManager manager(
      providerOf("{\"data\": [" + row(1, 1, "1.5", "1.7", "2.0") + "]}"));
  EXPECT_FALSE(manager.getServiceFactorData(1, 1, false).has_value());
  EXPECT_FALSE(manager.getServiceFactorData(1, 1, true).has_value());
  manager.loadServiceFactorData();
  EXPECT_TRUE(manager.getServiceFactorData(1, 1, false).has_value());
}

TEST(ServiceFactorLookupTest, KeysInDialogOrder) {
  const auto manager = loadedManager(row(1, 1, "1.5", "1.7", "2.0"));
  const auto values = manager.getServiceFactorData(1, 1, false);
  ASSERT_TRUE(values.has_value());
  std::vector<std::string> keys;
  for (const auto& [key, value] : *values) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{
                      "intermittentSyncServiceFactor", "intermittentVBeltServiceFactor",
                      "normalSyncServiceFactor", "normalVBeltServiceFactor",
                      "continuousSyncServiceFactor", "continuousVBeltServiceFactor"}));
}

TEST(ServiceFactorLookupTest, FactorsWithAndWithoutGearReducer) {
  struct Case {
    const char* what;
    const char* i;
    const char* n;
    const char* c;
    bool reduce;
    std::vector<double> expected;
  };
  const Case cases[] = {
      {"plain", "1.5", "1.7", "2.0", false, {1.5, 1.0, 1.7, 1.2, 2.0, 1.5}},
      {"reduced by 0.97", "1.5", "1.7", "2.0", true, {1.455, 1.0, 1.649, 1.149, 1.94, 1.44}},
      {"reduction stops at 1", "1.0", "1.0", "1.0", true, {1, 1, 1, 1, 1, 1}},
      {"factor below 1 lifted to 1 by the reduction",
       "0.9",
       "1.2",
       "1.4",
       true,
       {1, 1, 1.164, 1, 1.358, 1}},
      {"V-belt factor stays at 1 up to 1.5", "1.0", "1.5", "1.6", false, {1, 1, 1.5, 1, 1.6, 1.1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto manager = loadedManager(row(2, 7, c.i, c.n, c.c));
    expectValues(manager.getServiceFactorData(7, 2, c.reduce), c.expected);
  }
}

TEST(ServiceFactorLookupTest, FactorBelowOneWithoutReductionGivesNothing) {
  const char* const rows[][3] = {
      {"0.9", "1.2", "1.4"}, {"1.2", "0.99", "1.4"}, {"1.2", "1.3", "0.5"}};
  for (const auto& r : rows) {
    const auto manager = loadedManager(row(1, 3, r[0], r[1], r[2]));
    EXPECT_FALSE(manager.getServiceFactorData(3, 1, false).has_value()) << r[0] << r[1] << r[2];
    EXPECT_TRUE(manager.getServiceFactorData(3, 1, true).has_value()) << r[0] << r[1] << r[2];
  }
}

TEST(ServiceFactorLookupTest, MatchesBothCategoriesAndTheFirstRowWins) {
  const auto manager =
      loadedManager(row(1, 2, "1.1", "1.1", "1.1") + "," + row(2, 1, "1.2", "1.2", "1.2") + "," +
                    row(2, 2, "1.3", "1.3", "1.3") + "," + row(2, 2, "1.9", "1.9", "1.9"));
  // Arguments are (driven, driver): the driver category picks driveRCategory.
  expectValues(manager.getServiceFactorData(1, 2, false), {1.2, 1, 1.2, 1, 1.2, 1});
  expectValues(manager.getServiceFactorData(2, 1, false), {1.1, 1, 1.1, 1, 1.1, 1});
  expectValues(manager.getServiceFactorData(2, 2, false), {1.3, 1, 1.3, 1, 1.3, 1});
  EXPECT_FALSE(manager.getServiceFactorData(1, 1, false).has_value());
  EXPECT_FALSE(manager.getServiceFactorData(55, 2, false).has_value());
}

// The file that ships with the catalogue assets, read from the packed assets of the build tree.
class ShippedServiceFactorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    AssetReader::setAssetRoot(test_support::sampleAssetDir());
    manager.loadServiceFactorData();
  }
  void TearDown() override { AssetReader::setAssetRoot(previousRoot); }

  double factor(int drivenCategory, int driverCategory, std::size_t entry) const {
    const auto values = manager.getServiceFactorData(drivenCategory, driverCategory, false);
    return values ? (*values)[entry].second : 0;
  }

  const std::filesystem::path previousRoot = AssetReader::assetRoot();
  ServiceFactorDataManager manager;
};

TEST_F(ShippedServiceFactorTest, EveryDialogChoiceHasOneRow) {
  EXPECT_EQ(manager.serviceFactorProvider.data.size(), 108u);
  std::set<std::pair<int, int>> seen;
  for (const auto& r : manager.serviceFactorProvider.data) {
    EXPECT_TRUE(seen.insert({r.driveRCategory, r.driveNCategory}).second)
        << "duplicate row " << r.toString();
  }
  // The dialog passes 1 for either list when nothing is selected.
  for (const auto& driver : manager.getDriveRList()) {
    for (const auto& driven : manager.getDriveNList()) {
      for (bool reduce : {false, driver.isGearReducer}) {
        EXPECT_TRUE(manager.getServiceFactorData(driven.category, driver.category, reduce))
            << driver.name << " / " << driven.name;
      }
    }
  }
}

TEST_F(ShippedServiceFactorTest, FactorsFollowLoadAndTorque) {
  for (const auto& driven : manager.getDriveNList()) {
    SCOPED_TRACE(driven.name);
    for (int driver : {1, 2}) {
      const double i = factor(driven.category, driver, 0);
      const double n = factor(driven.category, driver, 2);
      const double c = factor(driven.category, driver, 4);
      EXPECT_LE(1.0, i);
      EXPECT_LE(i, n);
      EXPECT_LE(n, c);
    }
    for (std::size_t entry : {0u, 2u, 4u}) {
      EXPECT_LE(factor(driven.category, 1, entry), factor(driven.category, 2, entry));
    }
  }

  const std::set<std::string> light = {"Instrumentation",      "Measuring Devices",
                                       "Medical Equipment",    "Office Equipment",
                                       "Projection Equipment", "Dispensing and Display Equipment"};
  const std::set<std::string> heavy = {
      "Rock Crushers", "Hammer Mills", "Mills: Ball, Rod, Pebble etc",
      "Chokable Equipment: All Types", "Brick & Clay Machinery: Pug Mills"};
  for (const auto& driven : manager.getDriveNList()) {
    SCOPED_TRACE(driven.name);
    for (std::size_t entry : {0u, 2u, 4u}) {
      if (light.count(driven.name)) {
        EXPECT_GE(factor(driven.category, 1, entry), 1.2);
        EXPECT_LE(factor(driven.category, 1, entry), 1.6);
      }
      if (heavy.count(driven.name)) {
        for (int driver : {1, 2}) {
          EXPECT_GE(factor(driven.category, driver, entry), 2.0);
          EXPECT_LE(factor(driven.category, driver, entry), 2.8);
        }
      }
    }
  }
}

}  // namespace
}  // namespace quorvane
