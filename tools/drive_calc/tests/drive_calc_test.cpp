#include "drive_calc.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "models/belt_drive_type.h"
#include "support/temp_dir.h"
#include "support/test_assets.h"

namespace quorvane {
namespace {

using json = nlohmann::json;
namespace fs = std::filesystem;

const std::vector<std::string> kRowFields{"beltTypeName",
                                          "beltPartNumber",
                                          "driveRDiameter",
                                          "driveNDiameter",
                                          "driveNSpeed",
                                          "beltSpeed",
                                          "overallLength",
                                          "annualEnergy",
                                          "noiseLevel",
                                          "actualServiceFactor",
                                          "overallWidth",
                                          "bushing",
                                          "driveCost",
                                          "centerDistance",
                                          "isReducedLife",
                                          "beltDriveType",
                                          "power",
                                          "requiredServiceFactor",
                                          "energyCost",
                                          "operatingHubLoad",
                                          "installationHubLoad",
                                          "installationTension",
                                          "tensionForce",
                                          "tensionDeflection",
                                          "spanLength",
                                          "driveRSpeed",
                                          "tensionFrequency",
                                          "flangeDiameters",
                                          "pulleyWidths",
                                          "beltCountAndWidth",
                                          "pulleyWeights",
                                          "shaftSizes",
                                          "centerDistanceAllowances",
                                          "pitchDiameters",
                                          "pulleyPartNames",
                                          "isFriction",
                                          "flangedPulleys",
                                          "warnings",
                                          "sapNumbers"};

const std::vector<std::string> kCounterFields{
    "maxBeltSpeedCount",      "optimalBeltTypeCount", "otherReasonsCount",
    "minCenterDistanceCount", "serviceFactorCount",   "driveRBushingCount",
    "driveNBushingCount",     "bothBushingsCount",    "totalRejectedCount"};

const std::vector<std::string> kReportFields{"categoryName",
                                             "isFriction",
                                             "powerLoad",
                                             "operatingHubLoad",
                                             "installationHubLoad",
                                             "requiredServiceFactor",
                                             "actualServiceFactor",
                                             "centerDistance",
                                             "noiseLevel",
                                             "annualEnergy",
                                             "energyCost",
                                             "beltSpeed",
                                             "beltMass",
                                             "pulleySpeeds",
                                             "installationTension",
                                             "pulleySizes",
                                             "tensionForce",
                                             "flangeDiameters",
                                             "tensionDeflection",
                                             "pulleyWidths",
                                             "spanLength",
                                             "tensionFrequency",
                                             "toothPitch",
                                             "pitchDiameters",
                                             "sprocketPartNumbers",
                                             "beltPartNumber",
                                             "bushingPartNumbers",
                                             "powerRating",
                                             "shaftSizes",
                                             "pulleyWeights",
                                             "centerDistanceAllowances",
                                             "sapNumbers",
                                             "notes"};

std::set<std::string> keysOf(const json& object) {
  std::set<std::string> keys;
  for (const auto& [key, value] : object.items()) keys.insert(key);
  return keys;
}

std::set<std::string> setOf(const std::vector<std::string>& names) {
  return {names.begin(), names.end()};
}

json readExample(const std::string& name) {
  std::ifstream in(fs::path(QV_EXAMPLES_DIR) / name);
  json request = json::parse(in);
  request["assets"] = test_support::sampleAssetDir().string();  // the test build's assets
  return request;
}

struct Outcome {
  int status;
  std::string out;
  std::string err;
};

Outcome runText(const std::string& request) {
  std::istringstream in(request);
  std::ostringstream out;
  std::ostringstream err;
  const int status = drive_calc::run(in, out, err);
  return {status, out.str(), err.str()};
}

Outcome runJson(const json& request) {
  return runText(request.dump());
}

// A bad request fails with status 2, one JSON line naming the problem, and no response.
void expectBadInput(const Outcome& outcome, const std::string& expected, const std::string& name) {
  EXPECT_EQ(outcome.status, drive_calc::kBadInput) << name;
  EXPECT_EQ(outcome.out, "") << name;
  ASSERT_FALSE(outcome.err.empty()) << name;
  EXPECT_EQ(outcome.err.find('\n'), outcome.err.size() - 1) << name << ": " << outcome.err;
  const json error = json::parse(outcome.err, nullptr, false);
  ASSERT_TRUE(error.is_object()) << name << ": " << outcome.err;
  EXPECT_EQ(keysOf(error), (std::set<std::string>{"error"})) << name;
  EXPECT_NE(error.value("error", "").find(expected), std::string::npos)
      << name << ": " << outcome.err;
}

TEST(DriveCalcTest, BadRequestsNameTheProblem) {
  test_support::TempDir empty;
  struct Case {
    const char* name;
    std::function<void(json&)> edit;  // applied to a valid new-design request
    const char* expected;
  };
  const std::vector<Case> cases{
      {"missing assets field", [](json& r) { r.erase("assets"); }, "missing field: assets"},
      {"assets not a folder", [](json& r) { r["assets"] = "/no/such/folder"; },
       "missing assets: /no/such/folder"},
      {"assets without catalogues", [&](json& r) { r["assets"] = empty.path().string(); },
       "missing assets:"},
      {"wrong key", [](json& r) { r["key"] = "not-the-sample-key"; }, "wrong key"},
      {"key not a text", [](json& r) { r["key"] = 42; }, "field key must be a text"},
      {"unknown mode", [](json& r) { r["mode"] = "old"; }, "field mode must be"},
      {"unknown belt type", [](json& r) { r["beltTypes"].push_back("stNaTalvyn9M"); },
       "unknown belt type: stNaTalvyn9M"},
      {"no belt types", [](json& r) { r["beltTypes"] = json::array(); }, "at least one"},
      {"belt types not a list", [](json& r) { r["beltTypes"] = "stNaTalvyn8M"; },
       "field beltTypes must be a list"},
      {"missing input", [](json& r) { r["inputs"].erase("power"); }, "missing field: inputs.power"},
      {"mistyped flag", [](json& r) { r["inputs"]["motorStandard"] = "yes"; },
       "field inputs.motorStandard must be true or false"},
      {"mistyped number", [](json& r) { r["inputs"]["centreDistance"] = "800"; },
       "field inputs.centreDistance must be a number"},
      {"mistyped text", [](json& r) { r["inputs"]["shaftUnit"] = 1; },
       "field inputs.shaftUnit must be a text"},
      {"negative report row", [](json& r) { r["report"]["row"] = -1; }, "field report.row"},
      {"report row past the rows", [](json& r) { r["report"]["row"] = 100000; },
       "report.row 100000 is out of range"},
      {"report unit", [](json& r) { r["report"]["dimension"] = "cm"; },
       "field report.dimension must be"},
  };
  for (const Case& c : cases) {
    json request = readExample("new_design.json");
    request["beltTypes"] = json::array({"stNaTalvyn8M"});
    c.edit(request);
    const Outcome outcome = runJson(request);
    expectBadInput(outcome, c.expected, c.name);
    EXPECT_EQ(outcome.err.find("not-the-sample-key"), std::string::npos)
        << "the key is never shown";
  }
}

TEST(DriveCalcTest, BadExistingDriveRequests) {
  const std::vector<std::pair<std::function<void(json&)>, const char*>> cases{
      {[](json& r) { r["drive"].erase("clockwise"); }, "missing field: drive.clockwise"},
      {[](json& r) { r["drive"]["driverDiameter"] = true; },
       "field drive.driverDiameter must be a number"},
      {[](json& r) { r["beltType"] = "stNaTalvyn"; }, "unknown belt type: stNaTalvyn"},
      {[](json& r) { r.erase("strict"); }, "missing field: strict"},
      {[](json& r) { r["drive"] = json::array(); }, "field drive must be an object"},
  };
  for (const auto& [edit, expected] : cases) {
    json request = readExample("existing_talvyn.json");
    edit(request);
    expectBadInput(runJson(request), expected, expected);
  }
  expectBadInput(runText("{\"assets\": "), "not valid JSON", "truncated");
  expectBadInput(runText("[1, 2]"), "must be a JSON object", "array");
}

// What every successful response holds, whatever the request.
void checkResponse(const json& response, const std::set<std::string>& requested,
                   const std::string& name) {
  ASSERT_TRUE(response.contains("rows")) << name;
  const json& rows = response["rows"];
  EXPECT_FALSE(rows.empty()) << name;
  for (const json& row : rows) {
    EXPECT_EQ(keysOf(row), setOf(kRowFields)) << name;
    const std::string typeName = row["beltDriveType"];
    EXPECT_TRUE(requested.count(typeName)) << name << ": " << typeName;
    const BeltDriveType type = BeltDriveType::fromName(typeName);
    const bool friction = BeltDriveTypeExtension::isInRange(type, 100, 132) ||
                          BeltDriveTypeExtension::isInRange(type, 148, 154);
    EXPECT_EQ(row["isFriction"], friction) << name << ": " << typeName;
    // Pairs are two-element arrays; synchronous rows carry pitch diameters, friction rows none.
    EXPECT_EQ(row["power"].size(), 2u) << name;
    EXPECT_EQ(row["sapNumbers"].size(), 3u) << name;
    EXPECT_EQ(row["pitchDiameters"].is_null(), friction) << name << ": " << typeName;
    if (friction) {
      EXPECT_EQ(row["flangedPulleys"], json::array({false, false})) << name;
      EXPECT_EQ(row["pulleyPartNames"].is_null(), type.code >= 151) << name << ": " << typeName;
    }
  }
  ASSERT_TRUE(response.contains("counters")) << name;
  EXPECT_EQ(keysOf(response["counters"]), setOf(kCounterFields)) << name;
  for (const std::string& counter : kCounterFields) {
    EXPECT_GE(response["counters"][counter].get<int>(), 0) << name << ": " << counter;
    EXPECT_LE(response["counters"][counter].get<int>(),
              response["counters"]["totalRejectedCount"].get<int>())
        << name << ": " << counter;
  }
}

TEST(DriveCalcTest, NewDesignExampleCoversEveryRequestedFamily) {
  const json request = readExample("new_design.json");
  const Outcome outcome = runJson(request);
  ASSERT_EQ(outcome.status, drive_calc::kOk) << outcome.err;
  EXPECT_EQ(outcome.err, "");
  const json response = json::parse(outcome.out);
  std::set<std::string> requested;
  for (const json& name : request["beltTypes"]) requested.insert(name.get<std::string>());
  checkResponse(response, requested, "new design");

  // Rows come type by type (each type's rows together); every driven speed is within the
  // tolerances; every family of lines found solutions.
  std::set<std::string> families;
  std::set<std::string> finishedTypes;
  std::string currentType;
  for (const json& row : response["rows"]) {
    const std::string typeName = row["beltDriveType"];
    const BeltDriveType type = BeltDriveType::fromName(typeName);
    if (typeName != currentType) {
      EXPECT_FALSE(finishedTypes.count(typeName)) << typeName << " rows are split";
      finishedTypes.insert(currentType);
      currentType = typeName;
    }
    EXPECT_GE(row["driveNSpeed"].get<double>(), 875 * 0.97);
    EXPECT_LE(row["driveNSpeed"].get<double>(), 875 * 1.03);
    EXPECT_EQ(row["driveRSpeed"], 1750.0);
    EXPECT_EQ(row["shaftSizes"], json::array({"-1", "-1"}));
    if (type.code <= 132) families.insert("V-belt");
    if (type.code >= 151 && type.code <= 154) families.insert("ribbed");
    if (type.code >= 133 && type.code <= 137) families.insert("Zentor");
    if (type.code >= 138 && type.code <= 141) families.insert("Talvyn");
    if (type.code >= 144 && type.code <= 145) families.insert("Quessar");
    if (type.code >= 146 && type.code <= 147) families.insert("Brenzo");
    if (type.code >= 155 && type.code <= 156) families.insert("Lumeth");
  }
  EXPECT_EQ(families, (std::set<std::string>{"V-belt", "ribbed", "Zentor", "Talvyn", "Quessar",
                                             "Brenzo", "Lumeth"}));

  // The report of row 0, in millimetres.
  ASSERT_TRUE(response.contains("report"));
  const json& report = response["report"];
  EXPECT_EQ(keysOf(report), setOf(kReportFields));
  const json& row = response["rows"][0];
  EXPECT_EQ(report["beltPartNumber"], row["beltPartNumber"]);
  EXPECT_EQ(report["centerDistance"], row["centerDistance"]);
  EXPECT_EQ(report["shaftSizes"], json::array({"N/S", "N/S"}));
  const std::string notes = report["notes"];
  EXPECT_NE(notes.find("Recommended center distance movement for installation and take up: -"),
            std::string::npos);
  EXPECT_EQ(notes.substr(notes.size() - 3), " mm");
}

TEST(DriveCalcTest, ExistingDriveExamples) {
  for (const char* file : {"existing_talvyn.json", "existing_morvath.json", "existing_zentor.json",
                           "existing_brenzo.json", "existing_lumeth.json", "existing_quessar.json",
                           "existing_dravik.json", "existing_ostrel.json"}) {
    const json request = readExample(file);
    const Outcome outcome = runJson(request);
    ASSERT_EQ(outcome.status, drive_calc::kOk) << file << ": " << outcome.err;
    const json response = json::parse(outcome.out);
    checkResponse(response, {request["beltType"].get<std::string>()}, file);
    // An existing drive keeps its pulleys and the entered driver speed.
    for (const json& row : response["rows"]) {
      EXPECT_EQ(row["driveRDiameter"], request["drive"]["driverDiameter"]) << file;
      EXPECT_EQ(row["driveNDiameter"], request["drive"]["drivenDiameter"]) << file;
      EXPECT_EQ(row["driveRSpeed"], request["driverSpeed"]) << file;
    }
    EXPECT_EQ(response.contains("report"), request.contains("report")) << file;
  }
}

TEST(DriveCalcTest, ExistingDriveReportsFollowThePageFlags) {
  // Layout in inches (synchronous drive).
  json request = readExample("existing_talvyn.json");
  json response = json::parse(runJson(request).out);
  json report = response["report"];
  EXPECT_EQ(report["shaftSizes"], json::array({"N/A", "N/A"}));
  EXPECT_EQ(report["categoryName"], "Talvyn");
  const std::string notes = report["notes"];
  EXPECT_EQ(notes.substr(notes.size() - 5), " Inch");

  // Layout of a second-shape line: sprocket part numbers from the teeth, pitch and belt width.
  request = readExample("existing_brenzo.json");
  response = json::parse(runJson(request).out);
  report = response["report"];
  const json& brenzoRow = response["rows"][0];
  const std::string width = std::to_string(
      static_cast<int>(std::lround(brenzoRow["beltCountAndWidth"][1].get<double>())));
  EXPECT_EQ(report["sprocketPartNumbers"], json::array({"32.0G-8M-" + width, "64.0G-8M-" + width}));
  EXPECT_EQ(report["toothPitch"], 8.0);
  EXPECT_EQ(report["pitchDiameters"], brenzoRow["pitchDiameters"]);

  // Tensioning only (V-belt drive): the tension values and nothing else.
  request = readExample("existing_dravik.json");
  response = json::parse(runJson(request).out);
  report = response["report"];
  const json& row = response["rows"][0];
  EXPECT_EQ(report["installationTension"], row["installationTension"]);
  EXPECT_EQ(report["tensionFrequency"], row["tensionFrequency"]);
  EXPECT_EQ(report["categoryName"], "");
  EXPECT_EQ(report["notes"], "");

  // Neither page: the report is null.
  request["report"]["tensioning"] = false;
  response = json::parse(runJson(request).out);
  EXPECT_TRUE(response["report"].is_null());
}

// The installed program: exit statuses and streams as a caller sees them.
TEST(DriveCalcTest, ProgramExitStatuses) {
  test_support::TempDir dir;
  json good = readExample("existing_ostrel.json");
  json bad = good;
  bad["beltType"] = "stNaOstrelPX";
  const fs::path goodFile = dir.write("good.json", good.dump());
  const fs::path badFile = dir.write("bad.json", bad.dump());
  auto run = [&dir](const fs::path& request) {
    const std::string command = std::string(QV_DRIVE_CALC) + " <" + request.string() + " >" +
                                (dir.path() / "out").string() + " 2>" +
                                (dir.path() / "err").string();
    const int status = std::system(command.c_str());
    auto read = [](const fs::path& file) {
      std::ifstream in(file);
      return std::string{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    };
    return Outcome{WIFEXITED(status) ? WEXITSTATUS(status) : -1, read(dir.path() / "out"),
                   read(dir.path() / "err")};
  };

  const Outcome ok = run(goodFile);
  EXPECT_EQ(ok.status, 0) << ok.err;
  EXPECT_FALSE(json::parse(ok.out)["rows"].empty());

  const Outcome failed = run(badFile);
  expectBadInput(failed, "unknown belt type: stNaOstrelPX", "program");
}

}  // namespace
}  // namespace quorvane
