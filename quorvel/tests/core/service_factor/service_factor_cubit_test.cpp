#include "quorvel/service_factor/state/service_factor_cubit.h"

#include <gtest/gtest.h>

#include "support/belt_session.h"

namespace quorvel {
namespace {

using Cond = OperatingCondition;

class ServiceFactorCubitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    cubit.listen(nullptr, [this](const ServiceFactorState&) { ++published; });
  }
  const ServiceFactorState& s() const { return cubit.state(); }
  int selectedCount(const DriveTypeItems& items) const {
    int n = 0;
    for (const auto& item : *items) n += item->isSelected ? 1 : 0;
    return n;
  }
  const ServiceFactorDriveData& driver(const std::string& name) const {
    for (const auto& d : provider.getDriveRList()) {
      if (d.name == name) return d;
    }
    throw std::runtime_error("no driver " + name);
  }

  std::shared_ptr<BeltLibrary> data = testing::sampleBeltData();
  QuorvaneBeltDataSdkProvider provider{data};
  ServiceFactorCubit cubit{provider};
  int published = 0;
};

TEST_F(ServiceFactorCubitTest, FreshStateHasTheDefaultFactorsAndNoSelection) {
  EXPECT_EQ(s().driverTypes->size(), 20u);
  EXPECT_EQ(s().drivenTypes->size(), 54u);
  EXPECT_EQ(s().filteredDriverTypes, s().driverTypes);
  EXPECT_EQ(s().operatingCondition, Cond::normal);
  EXPECT_EQ(s().factorsOf(Cond::intermittent), std::make_pair(1.5, 1.0));
  EXPECT_EQ(s().factorsOf(Cond::normal), std::make_pair(1.7, 1.2));
  EXPECT_EQ(s().factorsOf(Cond::continuous), std::make_pair(1.9, 1.4));
  EXPECT_FALSE(s().getSelectedDriverType());
  EXPECT_FALSE(s().getSelectedDrivenType());
}

TEST_F(ServiceFactorCubitTest, LookupTreatsAMissingSideAsCategoryOne) {
  const auto& drivers = provider.getDriveRList();
  const auto& driven = provider.getDriveNList();
  for (const auto& d : {drivers.front(), drivers.back(), driver("Gear Reducer")}) {
    cubit.clear();
    cubit.selectDriverType(d.id);
    const auto expected = provider.getServiceFactorData(1, d.category, d.isGearReducer);
    ASSERT_TRUE(expected) << d.name;
    EXPECT_EQ(s().normalSyncServiceFactor, expected->at("normalSyncServiceFactor")) << d.name;
    EXPECT_EQ(s().continuousVBeltServiceFactor, expected->at("continuousVBeltServiceFactor"));
    // The chosen pair only changes on confirmation.
    EXPECT_EQ(s().selectedSyncServiceFactor, 1.7);
  }
  cubit.clear();
  cubit.selectDrivenType(driven.back().id);
  const auto expected = provider.getServiceFactorData(driven.back().category, 1, false);
  ASSERT_TRUE(expected);
  EXPECT_EQ(s().intermittentSyncServiceFactor, expected->at("intermittentSyncServiceFactor"));
  EXPECT_EQ(s().getSelectedDrivenType()->id, driven.back().id);
}

TEST_F(ServiceFactorCubitTest, SearchIsTrimmedCaseInsensitiveAndKeepsOneSelection) {
  cubit.filterDriverType("  GEAR  ");
  ASSERT_EQ(s().filteredDriverTypes->size(), 1u);
  EXPECT_EQ(s().filteredDriverTypes->front()->driveData.name, "Gear Reducer");
  // The filtered list holds the very items of the full list.
  cubit.selectDriverType(provider.getDriveRList().front().id);
  cubit.selectDriverType("Gear Reducer");
  EXPECT_TRUE(s().filteredDriverTypes->front()->isSelected);
  EXPECT_EQ(selectedCount(s().driverTypes), 1);
  cubit.filterDriverType("   ");
  EXPECT_EQ(s().filteredDriverTypes, s().driverTypes);
  cubit.filterDrivenType("fan");
  EXPECT_FALSE(s().filteredDrivenTypes->empty());
  for (const auto& item : *s().filteredDrivenTypes) {
    EXPECT_NE(QString::fromStdString(item->driveData.name).toLower().indexOf("fan"), -1);
  }
}

TEST_F(ServiceFactorCubitTest, CustomValuesStepByConditionAndNeverFallBelowOne) {
  struct Case {
    Cond condition;
    double s, v;
    std::pair<double, double> intermittent, normal, continuous;
  };
  const std::vector<Case> cases{
      {Cond::normal, 1.7, 1.2, {1.5, 1.0}, {1.7, 1.2}, {1.9, 1.4}},
      {Cond::intermittent, 1.0, 1.0, {1.0, 1.0}, {1.2, 1.2}, {1.4, 1.4}},
      // 1.0 − 0.2 − 0.2 would give 0.6: derived factors are held at 1.
      {Cond::continuous, 1.0, 1.0, {1.0, 1.0}, {1.0, 1.0}, {1.0, 1.0}},
      {Cond::continuous, 2.5, 1.3, {2.1, 1.0}, {2.3, 1.1}, {2.5, 1.3}},
  };
  for (const auto& c : cases) {
    cubit.selectDriverType("Gear Reducer");
    cubit.selectOperatingCondition(c.condition);
    cubit.updateServiceFactorCustomValues(c.s, c.v);
    auto near = [](std::pair<double, double> a, std::pair<double, double> b) {
      return std::abs(a.first - b.first) < 1e-9 && std::abs(a.second - b.second) < 1e-9;
    };
    EXPECT_TRUE(near(s().factorsOf(Cond::intermittent), c.intermittent)) << c.s;
    EXPECT_TRUE(near(s().factorsOf(Cond::normal), c.normal)) << c.s;
    EXPECT_TRUE(near(s().factorsOf(Cond::continuous), c.continuous)) << c.s;
    EXPECT_EQ(s().selectedSyncServiceFactor, c.s);
    EXPECT_FALSE(s().getSelectedDriverType());
    EXPECT_EQ(s().operatingCondition, c.condition);
  }
}

TEST_F(ServiceFactorCubitTest, RestoreOfASavedProject) {
  const auto& drivenEntry = provider.getDriveNList().at(3);
  const auto& driverEntry = provider.getDriveRList().at(2);
  cubit.filterDriverType("gear");
  cubit.setHistoryData(drivenEntry.id, driverEntry.id, operatingConditionFromName("intermittent"),
                       2.2, 1.7);
  EXPECT_EQ(s().filteredDriverTypes, s().driverTypes);
  EXPECT_EQ(s().getSelectedDriverType()->id, driverEntry.id);
  EXPECT_EQ(s().getSelectedDrivenType()->id, drivenEntry.id);
  EXPECT_EQ(s().operatingCondition, Cond::intermittent);
  EXPECT_EQ(s().selectedSyncServiceFactor, 2.2);
  const auto table = provider.getServiceFactorData(drivenEntry.category, driverEntry.category,
                                                   driverEntry.isGearReducer);
  ASSERT_TRUE(table);
  EXPECT_EQ(s().intermittentSyncServiceFactor, table->at("intermittentSyncServiceFactor"));

  for (const char* id : {"", "no such machine"}) {
    cubit.setHistoryData(id, id, operatingConditionFromName(""), 1.9, 1.4);
    EXPECT_EQ(s().operatingCondition, Cond::continuous);
    EXPECT_FALSE(s().getSelectedDriverType());
    EXPECT_NEAR(s().normalSyncServiceFactor, 1.7, 1e-9);
    EXPECT_NEAR(s().intermittentVBeltServiceFactor, 1.0, 1e-9);
  }
}

TEST_F(ServiceFactorCubitTest, ResetSelectionRestoresTheOpeningValues) {
  const auto opening = driver("Gear Reducer");
  cubit.selectDriverType(opening.id);
  const auto factors = s().factorsOf(Cond::normal);
  cubit.selectDriverType(provider.getDriveRList().front().id);
  cubit.selectOperatingCondition(Cond::continuous);
  cubit.resetSelection(opening, std::nullopt, Cond::normal, 1.7, 1.2);
  EXPECT_EQ(s().getSelectedDriverType()->id, opening.id);
  EXPECT_EQ(s().factorsOf(Cond::normal), factors);
  EXPECT_EQ(s().operatingCondition, Cond::normal);
  cubit.resetSelection(std::nullopt, std::nullopt, Cond::intermittent, 1.5, 1.0);
  EXPECT_FALSE(s().getSelectedDriverType());
  EXPECT_NEAR(s().continuousSyncServiceFactor, 1.9, 1e-9);
}

TEST_F(ServiceFactorCubitTest, EveryPublicationNotifies) {
  const int before = published;
  cubit.selectOperatingCondition(Cond::normal);
  cubit.selectOperatingCondition(Cond::normal);
  cubit.filterDriverType("");
  EXPECT_EQ(published, before + 3);
}

}  // namespace
}  // namespace quorvel
