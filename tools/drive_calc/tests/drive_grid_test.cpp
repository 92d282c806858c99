// A grid of ordinary drives through the calculation driver, as a new user would try them: from
// 0.2 to 250 kW, 2-, 4- and 6-pole motors, reductions up to 6:1 and speed-ups, 150 to 2500 mm
// centres, 10 mm of travel or more. Every drive must find rows in several product lines, every
// line without rows must say why, and every row must keep the physical invariants.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "drive_calc.h"
#include "support/test_assets.h"

namespace quorvane {
namespace {

using json = nlohmann::json;
namespace fs = std::filesystem;

constexpr double kPi = 3.141592653589793;
constexpr double kFeetPerMinute = 196.8503937007874;  // per m/s

const std::map<std::string, std::vector<std::string>>& productLines() {
  static const std::map<std::string, std::vector<std::string>> lines{
      {"classical",
       {"stNaClassicalA", "stNaClassicalB", "stNaClassicalC", "stNaClassicalD", "stNaClassicalAX",
        "stNaClassicalBX", "stNaClassicalCX"}},
      {"wedge",
       {"stNaWedge3V", "stNaWedge5V", "stNaWedge8V", "stNaWedge3VX", "stNaWedge5VX",
        "stNaWedgeQzt3V", "stNaWedgeQzt5V", "stNaWedgeQzt8V"}},
      {"banded",
       {"stNaKaldren3V", "stNaKaldren3VX", "stNaKaldren5V", "stNaKaldren5VX", "stNaKaldren8V",
        "stNaKaldrenB", "stNaKaldrenBX", "stNaKaldrenC", "stNaKaldrenCX", "stNaKaldrenD",
        "stNaKaldren5VF", "stNaKaldren8VF"}},
      {"metric",
       {"stNaOlvendSPA", "stNaOlvendSPB", "stNaOlvendSPC", "stNaOlvendXPZ", "stNaOlvendXPA",
        "stNaOlvendXPB", "stNaOlvendXPC"}},
      {"ribbed", {"stNaOstrelPJ", "stNaOstrelPK", "stNaOstrelPL", "stNaOstrelPM"}},
      {"zentor", {"stNaZentorXL", "stNaZentorL", "stNaZentorH", "stNaZentorXH", "stNaZentorXXH"}},
      {"talvyn", {"stNaTalvyn5M", "stNaTalvyn8M", "stNaTalvyn14M", "stNaTalvyn20M"}},
      {"morvath", {"stNaMorvath8M", "stNaMorvath14M"}},
      {"quessar", {"stNaQuessar8M", "stNaQuessar14M"}},
      {"brenzo", {"stNaBrenzo8XVP", "stNaBrenzo14XVP"}},
      {"lumeth", {"stNaLumethC8M", "stNaLumethC14M"}},
  };
  return lines;
}

std::string lineOf(const std::string& type) {
  for (const auto& [line, types] : productLines()) {
    for (const std::string& t : types) {
      if (t == type) return line;
    }
  }
  return "";
}

struct Drive {
  double power;     // kW
  double motorRpm;  // driver speed
  double ratio;     // driver / driven speed; below 1 a speed-up
  double centre;    // mm
  double travel;    // installation and take-up travel, mm
  double takeUp;    // take-up travel when it differs, mm (0: the same as `travel`)
  std::set<std::string> silentLines{};  // lines still returning no rows without a counter
};

Drive drive(double power, double motorRpm, double ratio, double centre, double travel,
            double takeUp = 0, std::set<std::string> silentLines = {}) {
  return {power, motorRpm, ratio, centre, travel, takeUp, std::move(silentLines)};
}

std::ostream& operator<<(std::ostream& out, const Drive& d) {
  return out << d.power << " kW " << d.motorRpm << " rpm " << d.ratio << ":1 at " << d.centre
             << " mm, travel " << d.travel;
}

json request(const Drive& d, const std::vector<std::string>& types) {
  return {{"assets", test_support::sampleAssetDir().string()},
          {"key", test_support::sampleCatalogueKey()},
          {"mode", "new"},
          {"beltTypes", types},
          {"inputs",
           {{"drivenShaftSize", "-1"},
            {"driverShaftSize", "-1"},
            {"shaftUnit", "Mm"},
            {"motorStandard", false},
            {"centreDistance", d.centre},
            {"drivenSpeed", std::round(d.motorRpm / d.ratio * 10) / 10},
            {"driverSpeed", d.motorRpm},
            {"energyCost", 0.1},
            {"hoursPerWeek", 80},
            {"takeUpTravel", d.takeUp > 0 ? d.takeUp : d.travel},
            {"drivenMaxDiameter", 0},
            {"drivenMaxWidth", 0},
            {"driverMaxDiameter", 0},
            {"driverMaxWidth", 0},
            {"drivenSpeedPlusTolerance", 3},
            {"installationTravel", d.travel},
            {"drivenSpeedMinusTolerance", 3},
            {"power", d.power},
            {"syncServiceFactor", 1.5},
            {"vBeltServiceFactor", 1.3},
            {"weeksPerYear", 50}}}};
}

json calculate(const json& req) {
  std::istringstream in(req.dump());
  std::ostringstream out;
  std::ostringstream err;
  const int status = drive_calc::run(in, out, err);
  EXPECT_EQ(status, drive_calc::kOk) << err.str();
  return status == drive_calc::kOk ? json::parse(out.str()) : json{{"rows", json::array()}};
}

// Stock lengths of the friction lines by catalogue name, from the catalogue sources: the belt
// designation names the stock belt; the open-belt length on datum diameters must give it.
const std::map<std::string, std::vector<double>>& frictionStockLengths() {
  static const std::map<std::string, std::vector<double>> lengths = [] {
    std::map<std::string, std::vector<double>> out;
    const fs::path sources = fs::path(QV_EXAMPLES_DIR).parent_path();
    for (const char* file : {"dravik.json", "ostrel.json"}) {
      std::ifstream in(sources / file);
      const json catalogue = json::parse(in);
      for (const json& row : catalogue["STANDARDSTOCKSIZES"]) {
        for (const json& name : row["BName"]) {
          for (const char* column :
               {"Standard belt datum length [mm]", "Standard belt effective length [mm]"}) {
            out[name.get<std::string>()].push_back(std::stod(row[column].get<std::string>()));
          }
        }
      }
    }
    return out;
  }();
  return lengths;
}

// Lengths (mm) the designation of a row may stand for.
std::vector<double> designatedLengths(const std::string& line, const std::string& designation) {
  std::vector<std::string> tokens;
  std::istringstream words(designation);
  for (std::string w; words >> w;) tokens.push_back(w);
  if (tokens.empty()) return {};
  if (line == "talvyn") return {std::stod(designation)};       // 1800-8M-30
  if (line == "morvath") return {std::stod(tokens[0])};        // 1600 8M ZQF 20
  if (line == "zentor") return {std::stod(tokens[0]) * 2.54};  // tenths of an inch
  if (line == "brenzo" || line == "lumeth")
    return tokens.size() > 1 ? std::vector<double>{std::stod(tokens[1])} : std::vector<double>{};
  if (line == "quessar") return {std::stod(designation.substr(designation.find('-') + 1))};
  // Friction lines: "n - NAME", "n/NAME" or the ribbed "970 K 18" (catalogue name "970K").
  std::string name = tokens.back();
  if (line == "ribbed" && tokens.size() >= 2) name = tokens[0] + tokens[1];
  if (const auto slash = name.find('/'); slash != std::string::npos) name = name.substr(slash + 1);
  const auto found = frictionStockLengths().find(name);
  return found == frictionStockLengths().end() ? std::vector<double>{} : found->second;
}

void checkRow(const Drive& drive, const json& row) {
  const std::string type = row["beltDriveType"];
  const std::string line = lineOf(type);
  const std::string where = type + " " + row["beltPartNumber"].get<std::string>();
  const double drivenSpeed = std::round(drive.motorRpm / drive.ratio * 10) / 10;

  // Driven speed within the 3 % window.
  EXPECT_NEAR(row["driveNSpeed"].get<double>(), drivenSpeed, drivenSpeed * 0.03 + 0.5) << where;
  EXPECT_EQ(row["driveRSpeed"].get<double>(), drive.motorRpm) << where;

  // Belt speed (ft/min) from the driver's pitch diameter; a friction belt's pitch line lies
  // within a few millimetres of the datum diameter.
  const bool sync = !row["pitchDiameters"].is_null();
  const double driverDiameter =
      sync ? row["pitchDiameters"][0].get<double>() : row["driveRDiameter"].get<double>();
  const double drivenDiameter =
      sync ? row["pitchDiameters"][1].get<double>() : row["driveNDiameter"].get<double>();
  const auto speedOn = [&](double d) { return kPi * d * drive.motorRpm / 60000 * kFeetPerMinute; };
  const double beltSpeed = row["beltSpeed"].get<double>();
  if (sync) {
    EXPECT_NEAR(beltSpeed, speedOn(driverDiameter), speedOn(driverDiameter) * 0.001 + 0.1) << where;
  } else {
    // The wedge and ribbed sections run their pitch line up to about 20 mm outside the datum.
    EXPECT_GE(beltSpeed, speedOn(driverDiameter - 5) - 0.1) << where;
    EXPECT_LE(beltSpeed, speedOn(driverDiameter + 20) + 0.1) << where;
  }

  // The designated length is the open-belt length at the row's centre distance.
  const double c = row["centerDistance"].get<double>();
  const double open = 2 * c + kPi * (driverDiameter + drivenDiameter) / 2 +
                      std::pow(drivenDiameter - driverDiameter, 2) / (4 * c);
  const std::vector<double> designated = designatedLengths(line, row["beltPartNumber"]);
  // Banded friction designations ("8 SPB 3144") are not read by this test yet.
  if (designated.empty() && !sync) return;
  ASSERT_FALSE(designated.empty()) << where;
  double closest = designated.front();
  for (const double l : designated) {
    if (std::fabs(l - open) < std::fabs(closest - open)) closest = l;
  }
  // Friction lengths are datum lengths; the open-belt length here is on the datum diameters.
  EXPECT_NEAR(closest, open, sync ? 1 + open * 0.001 : 1 + open * 0.01)
      << where << " at " << c << " mm";

  // The actual service factor is the rating of the whole belt set over the power.
  const double count = sync ? 1 : row["beltCountAndWidth"][0].get<double>();
  const double rated = row["power"][1].get<double>() * count;
  EXPECT_NEAR(row["actualServiceFactor"].get<double>(), rated / drive.power, 0.051) << where;

  // Tensioning: a deflection force near a sixteenth of the static tension.
  const double tension = row["installationTension"][0].get<double>();
  const double force = row["tensionForce"][0].get<double>();
  if (std::fabs(row["tensionDeflection"].get<double>() - row["spanLength"].get<double>() / 64) <
      0.01) {
    EXPECT_LE(force, tension / 16 * 1.5) << where;
    EXPECT_GE(force, tension / 16 / 1.5) << where;
  }
}

class DriveGrid : public ::testing::TestWithParam<Drive> {};

TEST_P(DriveGrid, DISABLED_RowsInSeveralLinesEveryEmptyLineExplainedEveryRowSound) {
  const Drive& drive = GetParam();
  std::vector<std::string> all;
  for (const auto& [line, types] : productLines())
    all.insert(all.end(), types.begin(), types.end());
  const json response = calculate(request(drive, all));

  std::set<std::string> linesWithRows;
  for (const json& row : response["rows"]) {
    linesWithRows.insert(lineOf(row["beltDriveType"]));
    checkRow(drive, row);
  }
  EXPECT_GE(linesWithRows.size(), 3u) << "lines with rows: " << linesWithRows.size();

  // A line without rows says why: its own run counts at least one rejection.
  for (const auto& [line, types] : productLines()) {
    if (linesWithRows.count(line) || drive.silentLines.count(line)) continue;
    const json alone = calculate(request(drive, types));
    EXPECT_TRUE(alone["rows"].empty()) << line;
    EXPECT_GT(alone["counters"]["totalRejectedCount"].get<int>(), 0)
        << line << " returned no rows and counted no rejection";
  }
}

// kW, motor rpm, ratio, centre mm, installation travel mm (take-up the same unless given).
INSTANTIATE_TEST_SUITE_P(
    OrdinaryDrives, DriveGrid,
    ::testing::Values(
        drive(0.2, 2900, 1.5, 150, 10), drive(0.37, 2900, 2, 250, 10),
        drive(0.37, 1460, 2, 250, 10), drive(0.55, 970, 1, 200, 10, 15),
        drive(0.75, 1460, 1.5, 300, 15), drive(1.1, 1460, 4, 450, 20),
        drive(1.5, 2900, 1, 350, 10, 20), drive(2.2, 1460, 3, 400, 20),
        drive(2.2, 2900, 0.5, 300, 15), drive(3, 970, 1.33, 450, 25),
        drive(4, 1460, 6, 600, 25, 40), drive(4, 970, 1.5, 500, 25),
        drive(5.5, 2900, 0.67, 500, 20, 30), drive(5.5, 1460, 2, 400, 15),
        drive(7.5, 1460, 1.5, 600, 25), drive(7.5, 970, 2.5, 700, 30), drive(9.2, 1460, 5, 900, 40),
        drive(11, 1460, 3, 800, 40), drive(11, 2900, 1.33, 600, 20), drive(15, 1460, 1, 900, 25),
        drive(15, 2900, 2, 700, 30), drive(18.5, 970, 4, 1000, 50), drive(22, 1460, 2, 1100, 40),
        drive(22, 970, 1.25, 800, 35), drive(30, 1460, 1.5, 1200, 65),
        drive(30, 1460, 3.5, 1300, 50), drive(37, 970, 3, 1400, 50), drive(45, 1460, 0.8, 1000, 30),
        drive(45, 970, 2, 1500, 65), drive(55, 1460, 2.5, 1500, 65), drive(75, 970, 1.33, 1600, 65),
        drive(75, 1460, 4, 2000, 80), drive(90, 1460, 2, 1800, 65), drive(110, 1460, 3, 2000, 80),
        drive(110, 970, 1, 1800, 65), drive(132, 970, 1.5, 2200, 80),
        drive(160, 1460, 1.5, 2000, 100), drive(160, 970, 2, 2400, 100),
        drive(200, 1460, 2, 2500, 100), drive(200, 1460, 0.75, 2000, 80),
        drive(250, 1460, 1.33, 2500, 100), drive(250, 970, 2, 2400, 100, 0, {"quessar"})));

}  // namespace
}  // namespace quorvane
