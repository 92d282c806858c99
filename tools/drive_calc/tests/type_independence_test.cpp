// A belt type's rows depend only on that type and the inputs: the rows of every type calculated
// alone equal that type's rows inside the full selection, in the same order. The catalogues are
// loaded once; every calculation is a new session, as the driver makes one.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "quorvane_belt_data/belt_data_manager.h"
#include "quorvane_belt_data/calculation/run_context.h"
#include "quorvane_belt_data/calculation/solution_data.h"
#include "quorvane_belt_data/models/belt_drive_type.h"
#include "quorvane_belt_data/util/diagnostics.h"
#include "quorvane_belt_data/util/number_text.h"
#include "support/test_assets.h"

namespace quorvane {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;

std::string text(double v) {
  return formatDouble(v);
}
template <typename T>
std::string text(const T& v) {
  return v.toString();
}
template <typename T>
std::string text(const std::optional<T>& v) {
  return v ? text(*v) : "none";
}

// Every field of a row, numbers in their shortest round-trip text (NaN included).
std::string rowText(const SolutionData& r) {
  std::ostringstream o;
  o << r.beltTypeName << '|' << r.beltPartNumber << '|' << text(r.driveRDiameter) << '|'
    << text(r.driveNDiameter) << '|' << text(r.driveNSpeed) << '|' << text(r.beltSpeed) << '|'
    << text(r.overallLength) << '|' << text(r.annualEnergy) << '|' << text(r.noiseLevel) << '|'
    << text(r.actualServiceFactor) << '|' << text(r.overallWidth) << '|' << r.bushing << '|'
    << text(r.driveCost) << '|' << text(r.centerDistance) << '|' << r.isReducedLife << '|'
    << r.beltDriveType.name() << '|' << text(r.power) << '|' << text(r.requiredServiceFactor) << '|'
    << text(r.energyCost) << '|' << text(r.operatingHubLoad) << '|' << text(r.installationHubLoad)
    << '|' << text(r.installationTension) << '|' << text(r.tensionForce) << '|'
    << text(r.tensionDeflection) << '|' << text(r.spanLength) << '|' << text(r.driveRSpeed) << '|'
    << text(r.tensionFrequency) << '|' << text(r.flangeDiameters) << '|' << text(r.pulleyWidths)
    << '|' << text(r.beltCountAndWidth) << '|' << text(r.pulleyWeights) << '|' << text(r.shaftSizes)
    << '|' << text(r.centerDistanceAllowances) << '|' << text(r.pitchDiameters) << '|'
    << text(r.pulleyPartNames) << '|' << r.isFriction << '|' << text(r.flangedPulleys) << '|'
    << r.warnings << '|' << text(r.sapNumbers);
  return o.str();
}

struct Example {
  std::vector<BeltDriveType> types;
  NewDriveInputs inputs;
};

Example newDesignExample() {
  std::ifstream in(fs::path(QV_EXAMPLES_DIR) / "new_design.json");
  const json request = json::parse(in);
  Example example;
  for (const json& name : request["beltTypes"]) {
    const auto type = BeltDriveType::tryFromName(name.get<std::string>());
    if (type) example.types.push_back(*type);
  }
  const json& i = request["inputs"];
  example.inputs = NewDriveInputs{
      .drivenShaftSize = i["drivenShaftSize"],
      .driverShaftSize = i["driverShaftSize"],
      .shaftUnit = i["shaftUnit"],
      .motorStandard = i["motorStandard"],
      .centreDistance = i["centreDistance"],
      .drivenSpeed = i["drivenSpeed"],
      .driverSpeed = i["driverSpeed"],
      .energyCost = i["energyCost"],
      .hoursPerWeek = i["hoursPerWeek"],
      .takeUpTravel = i["takeUpTravel"],
      .drivenMaxDiameter = i["drivenMaxDiameter"],
      .drivenMaxWidth = i["drivenMaxWidth"],
      .driverMaxDiameter = i["driverMaxDiameter"],
      .driverMaxWidth = i["driverMaxWidth"],
      .drivenSpeedPlusTolerance = i["drivenSpeedPlusTolerance"],
      .installationTravel = i["installationTravel"],
      .drivenSpeedMinusTolerance = i["drivenSpeedMinusTolerance"],
      .power = i["power"],
      .syncServiceFactor = i["syncServiceFactor"],
      .vBeltServiceFactor = i["vBeltServiceFactor"],
      .weeksPerYear = i["weeksPerYear"],
  };
  return example;
}

// One context for the calculations of this file: each type alone reads the figures the
// selection's run kept, as the application's runs do.
RunContext& independenceContext() {
  static RunContext context;
  return context;
}

// Row texts by type name, in row order, of one new-design calculation of `types`.
std::map<std::string, std::vector<std::string>> calculate(const std::vector<BeltDriveType>& types,
                                                          const NewDriveInputs& inputs) {
  BeltDataManager session(BeltDriveXY{}, InputConfig{});
  session.initBeltDrive({.beltDriveTypeList = std::make_shared<std::vector<BeltDriveType>>(types),
                         .solutionType = TSolutionType::stMultipleGen});
  session.calculateDiameter(inputs.centreDistance, inputs.drivenSpeed, inputs.driverSpeed);
  std::map<std::string, std::vector<std::string>> rows;
  for (const SolutionData& row : session.calculateResult(inputs, independenceContext())) {
    rows[std::string(row.beltDriveType.name())].push_back(rowText(row));
  }
  return rows;
}

void expectEveryTypeAloneAsInTheSelection(const Example& example) {
  const auto together = calculate(example.types, example.inputs);
  ASSERT_GT(together.size(), 10u) << "the selection should give rows of many types";
  for (const BeltDriveType& type : example.types) {
    const std::string name(type.name());
    const auto alone = calculate({type}, example.inputs);
    const auto inSelection = together.find(name);
    const auto own = alone.find(name);
    EXPECT_EQ(alone.size(), own == alone.end() ? 0u : 1u) << name << " alone gave other rows";
    const std::vector<std::string> expected =
        inSelection == together.end() ? std::vector<std::string>{} : inSelection->second;
    const std::vector<std::string> actual =
        own == alone.end() ? std::vector<std::string>{} : own->second;
    EXPECT_EQ(actual.size(), expected.size()) << name;
    for (std::size_t i = 0; i < std::min(actual.size(), expected.size()); ++i) {
      EXPECT_EQ(actual[i], expected[i]) << name << " row " << i;
      if (actual[i] != expected[i]) break;
    }
  }
}

class TypeIndependence : public ::testing::Test {
 protected:
  void SetUp() override {
    test_support::loadSampleCatalogues();
    diagnostics::setSink([](std::string_view) {});  // the row counts of every run
  }
  void TearDown() override { diagnostics::setSink(nullptr); }
};

TEST_F(TypeIndependence, NewDesignExample) {
  expectEveryTypeAloneAsInTheSelection(newDesignExample());
}

}  // namespace
}  // namespace quorvane
