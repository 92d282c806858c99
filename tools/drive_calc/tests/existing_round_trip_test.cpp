// Round trips: the first new-design row of every belt type that belt selection offers, fed back
// as an existing drive by its centre distance and by its belt length, must give the same belt
// set on the same pulleys.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "drive_calc/drive_calc.h"
#include "quorvane_belt_data/belt_data_manager.h"
#include "quorvane_belt_data/calculation/rejection_counters.h"
#include "quorvane_belt_data/calculation/run_context.h"
#include "quorvane_belt_data/models/belt_drive_type.h"
#include "quorvane_belt_data/util/number_text.h"
#include "support/test_assets.h"

namespace quorvane {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;

json readRoundTripExample(const std::string& name) {
  std::ifstream in(fs::path(QV_EXAMPLES_DIR) / name);
  json request = json::parse(in);
  request["assets"] = test_support::sampleAssetDir().string();
  return request;
}

struct RoundTripOutcome {
  int status;
  json response;
  std::string err;
};

// One context for the round trips, as one application's runs share theirs.
RunContext& roundTripContext() {
  static RunContext context;
  return context;
}

RoundTripOutcome roundTrip(const json& request) {
  std::istringstream in(request.dump());
  std::ostringstream out;
  std::ostringstream err;
  const int status =
      drive_calc::run(in, out, err, roundTripContext(), drive_calc::Catalogues::alreadyLoaded);
  return {status, status == drive_calc::kOk ? json::parse(out.str()) : json(), err.str()};
}

// Every type of the offered groups, synchronous first, in the order belt selection lists them.
std::vector<BeltDriveType> offeredTypes() {
  BeltDataManager session(BeltDriveXY{}, InputConfig{});
  std::vector<BeltDriveType> types;
  for (const auto& groups : {session.loadSynchronousBeltList(), session.loadVBeltTypeList()}) {
    for (const BeltType& group : groups) {
      types.insert(types.end(), group.beltDriveTypes.begin(), group.beltDriveTypes.end());
    }
  }
  return types;
}

// The new-design example for one type; types the example gives no row are tried on a larger
// and on a smaller drive.
json firstRow(const BeltDriveType& type, json& inputs) {
  json request = readRoundTripExample("new_design.json");
  request.erase("report");
  request["beltTypes"] = json::array({std::string(type.name())});
  struct Drive {
    double power, driverSpeed, drivenSpeed, centre;
  };
  const Drive drives[] = {
      {7.5, 1750, 875, 800}, {45, 960, 640, 1600}, {0.75, 2900, 1450, 400}, {0.1, 2900, 1450, 300}};
  for (const Drive& d : drives) {
    request["inputs"]["power"] = d.power;
    request["inputs"]["driverSpeed"] = d.driverSpeed;
    request["inputs"]["drivenSpeed"] = d.drivenSpeed;
    request["inputs"]["centreDistance"] = d.centre;
    const RoundTripOutcome outcome = roundTrip(request);
    EXPECT_EQ(outcome.status, drive_calc::kOk) << type.name() << ": " << outcome.err;
    if (outcome.status == drive_calc::kOk && !outcome.response["rows"].empty()) {
      inputs = request["inputs"];
      return outcome.response["rows"][0];
    }
  }
  return json();
}

// The belt length of the drive's pulleys at a centre distance, in the unit the length list uses.
double beltLengthAt(const BeltDriveType& type, double driver, double driven, double centre,
                    std::vector<std::string>* listed = nullptr) {
  BeltDataManager session(BeltDriveXY{}, InputConfig{});
  session.initBeltDrive({.beltDriveTypeList = std::make_shared<std::vector<BeltDriveType>>(1, type),
                         .solutionType = TSolutionType::stSpecific});
  ExistingDriveInputs in{};
  in.widthGroove = "Standard";
  in.dimensionKey = "centerDistance";
  in.dimensionValue = formatDouble(centre);
  in.drivenAdjustable = true;
  in.drivenDiameter = driven;
  in.driverDiameter = driver;
  in.power = 1;
  in.syncServiceFactor = in.vBeltServiceFactor = 1;
  session.getBeltDriveData(in);
  if (listed) *listed = session.getBeltLengthList();
  return session.beltDrive.belt.length / (session.isStockBeltLengthInch() ? 25.4 : 1);
}

// The stock length the row's belt has, as the length list of the existing form writes it: the
// listed length nearest to the belt of the row's pulleys at the row's centre distance.
std::string listedLength(const BeltDriveType& type, const json& row) {
  std::vector<std::string> listed;
  const double length = beltLengthAt(type, row["driveRDiameter"], row["driveNDiameter"],
                                     row["centerDistance"], &listed);
  std::string nearest;
  double best = std::numeric_limits<double>::infinity();
  for (const std::string& text : listed) {
    const double gap = std::abs(std::stod(text) - length);
    if (gap < best) best = gap, nearest = text;
  }
  return nearest;
}

json existingRequest(const BeltDriveType& type, const json& row, const json& inputs,
                     const std::string& key, const std::string& value) {
  json request = readRoundTripExample("existing_dravik.json");
  request.erase("report");
  request["beltType"] = std::string(type.name());
  request["driverSpeed"] = row["driveRSpeed"];
  request["strict"] = false;
  json& drive = request["drive"];
  const double countOrWidth = row["isFriction"].get<bool>()
                                  ? row["beltCountAndWidth"][0].get<double>()
                                  : row["beltCountAndWidth"][1].get<double>();
  // The form lists whole counts and widths without decimals, others as they are.
  drive["widthGroove"] = countOrWidth == std::trunc(countOrWidth) ? formatFixed(countOrWidth, 0)
                                                                  : formatDouble(countOrWidth);
  drive["dimensionKey"] = key;
  drive["dimensionValue"] = value;
  drive["drivenAdjustable"] = true;
  drive["driverDiameter"] = row["driveRDiameter"];
  drive["drivenDiameter"] = row["driveNDiameter"];
  drive["power"] = inputs["power"];
  drive["syncServiceFactor"] = inputs["syncServiceFactor"];
  drive["vBeltServiceFactor"] = inputs["vBeltServiceFactor"];
  return request;
}

class ExistingRoundTrip : public ::testing::Test {
 protected:
  void SetUp() override { test_support::loadSampleCatalogues(); }
};

TEST_F(ExistingRoundTrip, FirstNewDesignRowOfEveryTypeComesBack) {
  for (const BeltDriveType& type : offeredTypes()) {
    json inputs;
    const json row = firstRow(type, inputs);
    if (row.is_null()) {
      ADD_FAILURE() << type.name() << ": no new-design row";
      continue;
    }
    const std::string name =
        std::string(type.name()) + " " + row["beltPartNumber"].get<std::string>();
    const std::string length = listedLength(type, row);
    for (const auto& [key, value] :
         {std::pair<std::string, std::string>{"centerDistance",
                                              formatDouble(row["centerDistance"].get<double>())},
          {"beltLength", length}}) {
      const RoundTripOutcome outcome = roundTrip(existingRequest(type, row, inputs, key, value));
      if (outcome.status != drive_calc::kOk) {
        ADD_FAILURE() << name << " by " << key << " " << value << ": " << outcome.err;
        continue;
      }
      const json& rows = outcome.response["rows"];
      if (rows.empty()) {
        ADD_FAILURE() << name << " by " << key << " " << value << ": no row, "
                      << outcome.response["counters"].dump();
        continue;
      }
      const json& back = rows[0];
      EXPECT_EQ(back["beltPartNumber"], row["beltPartNumber"]) << name << " by " << key;
      EXPECT_EQ(back["beltCountAndWidth"], row["beltCountAndWidth"]) << name << " by " << key;
      EXPECT_EQ(back["driveRDiameter"], row["driveRDiameter"]) << name << " by " << key;
      EXPECT_EQ(back["driveNDiameter"], row["driveNDiameter"]) << name << " by " << key;
      EXPECT_NEAR(back["centerDistance"].get<double>(), row["centerDistance"].get<double>(), 0.15)
          << name << " by " << key << " " << value;
    }
  }
}

// An installed drive as the form gives it: the driven pulley adjustable, 1.2 / 1.7 service
// factors.
struct Installed {
  const char* type;
  double driver, driven;  // mm or teeth
  const char* widthGroove;
  double driverSpeed, power;
};

json installedRequest(const Installed& d, const std::string& key, const std::string& value) {
  json request = readRoundTripExample("existing_dravik.json");
  request.erase("report");
  request["beltType"] = d.type;
  request["driverSpeed"] = d.driverSpeed;
  request["strict"] = false;
  json& drive = request["drive"];
  drive["widthGroove"] = d.widthGroove;
  drive["dimensionKey"] = key;
  drive["dimensionValue"] = value;
  drive["driverDiameter"] = d.driver;
  drive["drivenDiameter"] = d.driven;
  drive["power"] = d.power;
  return request;
}

// Two large pulleys overlap at the set-up's default 800 mm: the length search once gave up there
// and every belt length was "cannot be fitted", although the drive checked by its centre
// distance.
TEST_F(ExistingRoundTrip, LargePulleysFitByBeltLength) {
  struct Case {
    Installed drive;
    double centre;
  };
  const Case cases[] = {
      {{"stNaWedge5V", 500, 1110, "2", 1750, 5.5}, 2000},
      {{"stNaClassicalD", 335, 1500, "2", 1750, 5.5}, 2500},
      {{"stNaOlvendSPC", 900, 900, "3", 960, 30}, 2200},
      {{"stNaTalvyn14M", 90, 120, "40", 1450, 7.5}, 1200},
  };
  for (const Case& c : cases) {
    const std::string name = std::string(c.drive.type) + " " + formatDouble(c.drive.driver) + "/" +
                             formatDouble(c.drive.driven);
    const RoundTripOutcome byCentre =
        roundTrip(installedRequest(c.drive, "centerDistance", formatDouble(c.centre)));
    ASSERT_EQ(byCentre.status, drive_calc::kOk) << name << ": " << byCentre.err;
    ASSERT_FALSE(byCentre.response["rows"].empty()) << name;
    const json& expected = byCentre.response["rows"][0];
    const BeltDriveType type = BeltDriveType::fromName(c.drive.type);
    const std::string length =
        formatFixed(beltLengthAt(type, c.drive.driver, c.drive.driven, c.centre), 2);
    const RoundTripOutcome byLength = roundTrip(installedRequest(c.drive, "beltLength", length));
    ASSERT_EQ(byLength.status, drive_calc::kOk) << name << " by " << length << ": " << byLength.err;
    ASSERT_FALSE(byLength.response["rows"].empty()) << name;
    const json& row = byLength.response["rows"][0];
    EXPECT_EQ(row["beltPartNumber"], expected["beltPartNumber"]) << name;
    EXPECT_EQ(row["driveRDiameter"], expected["driveRDiameter"]) << name;
    EXPECT_EQ(row["driveNDiameter"], expected["driveNDiameter"]) << name;
    // Synchronous lengths are whole teeth: both checks move to the same place.
    EXPECT_NEAR(row["centerDistance"].get<double>(), expected["centerDistance"].get<double>(), 0.5)
        << name;
  }
}

// Ribbed lines rate with the effective diameter differential while the set-up turns the pulleys'
// sizes into the driven speed with the datum one (0): on small pulleys and large ratios the two
// ratios differ by more than the 3 % tolerance, and the drive's own pulleys were rejected.
TEST_F(ExistingRoundTrip, SmallAndLargeRatioRibbedDrivesGiveRows) {
  struct Case {
    Installed drive;
    const char* centre;
  };
  const Case cases[] = {
      {{"stNaOstrelPK", 50, 120, "Standard", 1750, 5.5}, "400"},
      {{"stNaOstrelPK", 63, 160, "Standard", 1750, 5.5}, "500"},
      {{"stNaOstrelPJ", 35, 70, "Standard", 1750, 2.2}, "400"},
      {{"stNaOstrelPL", 80, 165, "10", 1750, 7.5}, "797"},
      {{"stNaOstrelPM", 190, 540, "Standard", 960, 45}, "1600"},
  };
  for (const Case& c : cases) {
    const std::string name = std::string(c.drive.type) + " " + formatDouble(c.drive.driver) + "/" +
                             formatDouble(c.drive.driven);
    const RoundTripOutcome outcome =
        roundTrip(installedRequest(c.drive, "centerDistance", c.centre));
    ASSERT_EQ(outcome.status, drive_calc::kOk) << name << ": " << outcome.err;
    const json& rows = outcome.response["rows"];
    EXPECT_FALSE(rows.empty()) << name << ": " << outcome.response["counters"].dump();
    for (const json& row : rows) {
      EXPECT_EQ(row["driveRDiameter"], c.drive.driver) << name;
      EXPECT_EQ(row["driveNDiameter"], c.drive.driven) << name;
    }
  }
}

// Where a rule of the line rejects an existing drive's one candidate, the response names the
// rule instead of leaving only an "other reasons" count.
TEST_F(ExistingRoundTrip, RejectedExistingDrivesNameTheRule) {
  struct Case {
    Installed drive;
    const char* centre;
    const char* reason;
  };
  const Case cases[] = {
      // 1,792 mm of belt: Quessar belts come in 70 mm steps of stock lengths.
      {{"stNaQuessar14M", 28, 56, "Standard", 1750, 5.5}, "600", kStockSizeRejection},
      {{"stNaQuessar14M", 30, 90, "Standard", 1750, 5.5}, "1000", kStockSizeRejection},
      // The slack-off position is closer than 0.55 times the outside diameters.
      {{"stNaClassicalA", 75, 450, "1", 1750, 5.5}, "300", kSlackOffTakeUpRejection},
      {{"stNaTalvyn8M", 22, 144, "Standard", 1750, 5.5}, "234", kSlackOffTakeUpRejection},
      // Already the entered position is (0.55 x 538.2 mm = 296 mm).
      {{"stNaClassicalA", 75, 450, "1", 1750, 5.5}, "280", kEnteredCentreRejection},
      // Closer than half the diameters' sum: the pulleys overlap.
      {{"stNaClassicalA", 75, 450, "1", 1750, 5.5}, "200", kOverlapRejection},
      {{"stNaTalvyn8M", 22, 144, "Standard", 1750, 5.5}, "70", kOverlapRejection},
      // 400 mm at 3000 rpm: about 63 m/s.
      {{"stNaOlvendSPA", 400, 400, "1", 3000, 5.5}, "1000", kOverallSpeedRejection},
  };
  for (const Case& c : cases) {
    const std::string name = std::string(c.drive.type) + " " + formatDouble(c.drive.driver) + "/" +
                             formatDouble(c.drive.driven);
    const RoundTripOutcome outcome =
        roundTrip(installedRequest(c.drive, "centerDistance", c.centre));
    ASSERT_EQ(outcome.status, drive_calc::kOk) << name << ": " << outcome.err;
    EXPECT_TRUE(outcome.response["rows"].empty()) << name;
    EXPECT_EQ(outcome.response["warnings"], json::array({c.reason})) << name;
  }
  // A drive that gives rows names nothing.
  const RoundTripOutcome fine = roundTrip(installedRequest(
      {"stNaQuessar14M", 28, 56, "Standard", 1750, 5.5}, "centerDistance", "612.8"));
  ASSERT_EQ(fine.status, drive_calc::kOk) << fine.err;
  EXPECT_FALSE(fine.response["rows"].empty());
  EXPECT_EQ(fine.response["warnings"], json::array());
}

}  // namespace
}  // namespace quorvane
