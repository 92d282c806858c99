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
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "drive_calc/drive_calc.h"
#include "quorvane_belt_data/calculation/run_context.h"
#include "quorvane_belt_data/models/belt_drive_type.h"
#include "support/test_assets.h"

namespace quorvane {
namespace {

using nlohmann::json;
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
};

Drive drive(double power, double motorRpm, double ratio, double centre, double travel,
            double takeUp = 0) {
  return {power, motorRpm, ratio, centre, travel, takeUp};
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

// One context for the grid, as one application's runs share theirs.
RunContext& gridContext() {
  static RunContext context;
  return context;
}

json calculateGrid(const json& req) {
  std::istringstream in(req.dump());
  std::ostringstream out;
  std::ostringstream err;
  const int status =
      drive_calc::run(in, out, err, gridContext(), drive_calc::Catalogues::alreadyLoaded);
  EXPECT_EQ(status, drive_calc::kOk) << err.str();
  return status == drive_calc::kOk ? json::parse(out.str()) : json{{"rows", json::array()}};
}

// Designation patterns (compiled once: the grid reads thousands of rows).
const std::regex kClassicalName{R"(([A-Z]+)(\d+))"};
const std::regex kRibbed{R"((\d+) ([A-Z]) (\d+))"};
const std::regex kCountPrefix{R"((\d+)(?: - |/| )(.+))"};
const std::regex kMetricSpecial{R"([A-Z]+ (\d+(?:\.\d+)?))"};
const std::regex kWedgeSpecial{R"(\d[A-Z]+(\d+(?:\.\d+)?))"};
const std::regex kClassicalSpecial{R"([A-Z]+(\d+(?:\.\d+)?))"};

// What the friction catalogue sources say about one section: the differential from the row
// diameter to the pitch line, and the stock lengths by catalogue name in the column the line
// designates its belts by.
struct FrictionSection {
  double pitchDifferential = 0;                // mm
  std::map<std::string, double> stockLengths;  // catalogue name -> mm
  double inchOffset = 0;                       // classical: length / 25.4 - designated number
};

// The V-belt line designates datum lengths on datum diameters and runs its pitch line on the
// datum differential; the ribbed line does both on the effective diameter.
const std::map<std::string, FrictionSection>& frictionSections() {
  static const std::map<std::string, FrictionSection> sections = [] {
    std::map<std::string, FrictionSection> out;
    const fs::path sources = fs::path(QV_CATALOGUE_SOURCE_DIR);
    for (const auto& [file, vBelt] : {std::pair{"dravik.json", true}, {"ostrel.json", false}}) {
      std::ifstream in(sources / file);
      const json catalogue = json::parse(in);
      const std::string prefix = vBelt ? "V:" : "R:";
      const auto number = [](const json& cell) { return std::stod(cell.get<std::string>()); };
      for (const json& row : catalogue["DATUMDIAMETERDIFFERENTIALS"]) {
        out[prefix + row["Section"].get<std::string>()].pitchDifferential =
            number(row[vBelt ? "Datum diameter differential [mm]"
                             : "Effective diameter differential [mm]"]);
      }
      for (const json& row : catalogue["STANDARDSTOCKSIZES"]) {
        FrictionSection& section = out[prefix + row["Section"].get<std::string>()];
        const double length = number(
            row[vBelt ? "Standard belt datum length [mm]" : "Standard belt effective length [mm]"]);
        for (const json& name : row["BName"]) {
          const std::string text = name.get<std::string>();
          section.stockLengths[text] = length;
          std::smatch m;
          if (std::regex_match(text, m, kClassicalName)) {
            section.inchOffset = length / 25.4 - std::stod(m[2]);
          }
        }
      }
    }
    return out;
  }();
  return sections;
}

const FrictionSection& frictionSection(const std::string& type) {
  const std::optional<BeltDriveType> t = BeltDriveType::tryFromName(type);
  const std::string key = (lineOf(type) == "ribbed" ? "R:" : "V:") + (t ? t->shortName : "");
  static const FrictionSection none{};
  const auto found = frictionSections().find(key);
  EXPECT_NE(found, frictionSections().end()) << type << ": no catalogue rows";
  return found == frictionSections().end() ? none : found->second;
}

// A row's designation read back: belts, bands or ribs, and the length (mm) it names.
struct Designation {
  double count = 0;
  double length = 0;
  bool read = false;
  double rounding = 0;  // how far the named length may lie off the belt's own, mm
};

Designation readFriction(const std::string& type, const std::string& designation) {
  const FrictionSection& section = frictionSection(type);
  std::smatch m;
  if (lineOf(type) == "ribbed") {  // "970 K 18": stock name 970K, 18 ribs
    if (!std::regex_match(designation, m, kRibbed)) return {};
    const auto stock = section.stockLengths.find(m[1].str() + m[2].str());
    if (stock == section.stockLengths.end()) return {};
    return {std::stod(m[3]), stock->second, true, 0};
  }
  // "6 - SPA1500", a band of 5 "5/5V1160"; lengths off the stock list: "8 SPB 3144" (mm),
  // "6 - 3V1123" (tenths of an inch), "6 - B110" (inches less the section's offset).
  if (!std::regex_match(designation, m, kCountPrefix)) return {};
  const double count = std::stod(m[1]);
  const std::string name = m[2];
  if (const auto stock = section.stockLengths.find(name); stock != section.stockLengths.end()) {
    return {count, stock->second, true, 0};
  }
  std::smatch special;
  if (std::regex_match(name, special, kMetricSpecial)) {
    return {count, std::stod(special[1]), true, 0.5};  // whole millimetres
  }
  if (std::regex_match(name, special, kWedgeSpecial)) {
    return {count, std::stod(special[1]) / 10 * 25.4, true, 2.54 / 2};
  }
  if (std::regex_match(name, special, kClassicalSpecial)) {
    return {count, (std::stod(special[1]) + section.inchOffset) * 25.4, true, 25.4 / 2};
  }
  return {};
}

// Synchronous designations name the pitch length; Zentor's in tenths of an inch.
Designation readSynchronous(const std::string& line, const std::string& designation) {
  std::vector<std::string> tokens;
  std::istringstream words(designation);
  for (std::string w; words >> w;) tokens.push_back(w);
  if (tokens.empty()) return {};
  double length = 0;
  if (line == "talvyn") {
    length = std::stod(designation);  // 1800-8M-30
  } else if (line == "morvath") {
    length = std::stod(tokens[0]);  // 1600 8M ZQF 20
  } else if (line == "zentor") {
    // Inch pitches: the name rounds the length to a tenth of an inch (130 XH teeth: "1137").
    return {1, std::stod(tokens[0]) * 2.54, true, 2.54 / 2};
  } else if (line == "brenzo" || line == "lumeth") {
    if (tokens.size() < 2) return {};
    length = std::stod(tokens[1]);
  } else if (line == "quessar") {
    length = std::stod(designation.substr(designation.find('-') + 1));
  } else {
    return {};
  }
  return {1, length, true, 0};
}

// Length of an open belt over pulleys of diameters d1 and d2 at centre distance c.
double openBeltLength(double c, double d1, double d2) {
  const double phi = std::asin((d2 - d1) / (2 * c));
  return 2 * c * std::cos(phi) + kPi * (d1 + d2) / 2 + phi * (d2 - d1);
}

void checkRow(const Drive& drive, const json& row) {
  const std::string type = row["beltDriveType"];
  const std::string line = lineOf(type);
  const std::string where = type + " " + row["beltPartNumber"].get<std::string>();
  const double drivenSpeed = std::round(drive.motorRpm / drive.ratio * 10) / 10;

  // Driven speed within the 3 % window.
  EXPECT_NEAR(row["driveNSpeed"].get<double>(), drivenSpeed, drivenSpeed * 0.03 + 0.5) << where;
  EXPECT_EQ(row["driveRSpeed"].get<double>(), drive.motorRpm) << where;

  // Belt speed (ft/min) on the driver's pitch diameter: a synchronous row states it; a friction
  // belt's pitch line lies the section's differential off the row's diameter.
  const bool sync = !row["pitchDiameters"].is_null();
  const double driverDiameter =
      sync ? row["pitchDiameters"][0].get<double>() : row["driveRDiameter"].get<double>();
  const double drivenDiameter =
      sync ? row["pitchDiameters"][1].get<double>() : row["driveNDiameter"].get<double>();
  const double pitchDiameter =
      driverDiameter + (sync ? 0 : frictionSection(type).pitchDifferential);
  const double speed = kPi * pitchDiameter * drive.motorRpm / 60000 * kFeetPerMinute;
  EXPECT_NEAR(row["beltSpeed"].get<double>(), speed, speed * 0.001 + 0.1) << where;

  // The designated length is the open-belt length at the row's centre distance (rows give
  // diameters and centres to a tenth of a millimetre).
  const double c = row["centerDistance"].get<double>();
  const Designation designated = sync ? readSynchronous(line, row["beltPartNumber"])
                                      : readFriction(type, row["beltPartNumber"]);
  ASSERT_TRUE(designated.read) << where << ": designation not understood";
  EXPECT_NEAR(designated.length, openBeltLength(c, driverDiameter, drivenDiameter),
              designated.rounding + 0.3)
      << where << " at " << c << " mm";

  // A new design offers stock belts only.
  EXPECT_EQ(row["warnings"].get<std::string>().find("Special belt length"), std::string::npos)
      << where;

  // The designation names the belt set the row rates: belts, bands or ribs.
  const double count = sync ? 1 : row["beltCountAndWidth"][0].get<double>();
  EXPECT_EQ(designated.count, count) << where;

  // The actual service factor is the rating of the whole belt set over the power.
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

class DriveGrid : public ::testing::TestWithParam<Drive> {
 protected:
  // Every drive of the grid runs on the same sample catalogues: loaded once.
  static void SetUpTestSuite() { test_support::loadSampleCatalogues(); }
};

TEST_P(DriveGrid, RowsInSeveralLinesEveryEmptyLineExplainedEveryRowSound) {
  const Drive& drive = GetParam();
  std::vector<std::string> all;
  for (const auto& [line, types] : productLines())
    all.insert(all.end(), types.begin(), types.end());
  const json response = calculateGrid(request(drive, all));

  std::set<std::string> linesWithRows;
  for (const json& row : response["rows"]) {
    linesWithRows.insert(lineOf(row["beltDriveType"]));
    checkRow(drive, row);
  }
  EXPECT_GE(linesWithRows.size(), 3u) << "lines with rows: " << linesWithRows.size();

  // A line without rows says why: its own run counts at least one rejection.
  for (const auto& [line, types] : productLines()) {
    if (linesWithRows.count(line)) continue;
    const json alone = calculateGrid(request(drive, types));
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
        drive(250, 1460, 1.33, 2500, 100), drive(250, 970, 2, 2400, 100)));

}  // namespace
}  // namespace quorvane
