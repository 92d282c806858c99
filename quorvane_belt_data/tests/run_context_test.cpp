#include "quorvane_belt_data/calculation/run_context.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "friction_engine_fixture.h"
#include "quorvane_belt_data/calculation/input_config.h"
#include "quorvane_belt_data/calculation/result_table_generator.h"
#include "quorvane_belt_data/calculation/solution_data.h"
#include "quorvane_belt_data/util/number_text.h"
#include "support/drive_fixtures.h"
#include "support/test_assets.h"

namespace quorvane {
namespace {

// A new V-belt design, 1450 to 1160 rpm at 420 mm, 4 kW, whose pulleys the fixture catalogue
// carries.
BeltDriveXY contextDesign() {
  auto pulley = [](double x, double rpm) {
    return test_support::makePulley(
        {.diameter = 100, .x = x, .serviceFactor = 1.0, .power = 4, .speed = rpm});
  };
  BeltDriveXY drive;
  drive.pulleys.push_back(pulley(0, 1450));
  drive.pulleys.push_back(pulley(420, 1160));
  drive.belt.upperLimit = 150;
  drive.belt.lowerLimit = 150;
  drive.belt.adjustableIndex = 1;
  return drive;
}

// What tells two rows apart here: part number, pulleys, centre distance, cost.
std::vector<std::string> rowTexts(const std::vector<SolutionData>& rows) {
  std::vector<std::string> texts;
  for (const SolutionData& row : rows) {
    texts.push_back(row.beltPartNumber + " " + formatDouble(row.driveRDiameter) + " " +
                    formatDouble(row.driveNDiameter) + " " + formatDouble(row.centerDistance) +
                    " " + formatDouble(row.driveCost));
  }
  return texts;
}

// The catalogues a test gives the friction line in the run context serve every run of the line,
// on the generator's own engines and on the engine singletons alike, as an engine's own
// catalogues serve that engine; a context without them reads the loaded catalogues.
TEST(RunContext, CataloguesGivenInTheContextServeEveryRunOfTheirLine) {
  test_support::loadSampleCatalogues();
  const BeltDriveType& type = BeltDriveType::stNaClassicalA;
  friction_testing::FixtureEngine<Dravik> engine;
  BeltDriveXY alone = contextDesign();
  const PulleyXY drivenTemplate = alone.pulleys.at(1).copyWith();
  ResultTask task;
  task.driver = &alone.pulleys[0];
  task.driven = &alone.pulleys[1];
  engine.calculateResults(type, alone, task, drivenTemplate, true);
  const std::vector<std::string> expected = rowTexts(engine.results);
  ASSERT_FALSE(expected.empty());

  InputConfig config;
  config.beltDriveTypeList = std::make_shared<std::vector<BeltDriveType>>(1, type);
  struct Case {
    const char* name;
    bool detached;
  };
  for (const Case& c : {Case{"own engines", true}, Case{"engine singletons", false}}) {
    RunContext context;
    context.overrideCatalogue(ProductLine::dravik, friction_testing::fixtureCatalogue());
    context.overrideShafts(friction_testing::fixtureShafts());
    ResultTableGenerator generator(config, contextDesign(), context);
    generator.detached = c.detached;
    EXPECT_EQ(rowTexts(generator.runCalculation().rows), expected) << c.name;
  }
  RunContext loaded;
  ResultTableGenerator generator(config, contextDesign(), loaded);
  EXPECT_NE(rowTexts(generator.runCalculation().rows), expected);
}

// Only the friction lines read a catalogue in place of their loaded one.
TEST(RunContext, OnlyTheFrictionLinesTakeACatalogue) {
  RunContext context;
  const auto catalogue = friction_testing::fixtureCatalogue();
  for (const ProductLine line : {ProductLine::dravik, ProductLine::ostrel}) {
    context.overrideCatalogue(line, catalogue);
    EXPECT_EQ(context.catalogueOverride(line), catalogue);
  }
  for (const ProductLine line : {ProductLine::talvyn, ProductLine::quessar, ProductLine::none}) {
    EXPECT_THROW(context.overrideCatalogue(line, catalogue), std::invalid_argument);
    EXPECT_EQ(context.catalogueOverride(line), nullptr);
  }
}

}  // namespace
}  // namespace quorvane
