/*
 * Feeds JSON requests to run() and checks the exit status, the response and the error line, both
 * in-process and by starting the program through a shell. A case typically takes an example
 * request, changes a field or edits the dumped text, and gets back an Outcome from runJson or
 * runText; expectBadInput then judges a refusal and checkResponse an answer. The name lists at the
 * top fix which fields a response may hold, so they must change along with it. Each in-process run
 * has its own context and loads its catalogues anew. Expected speeds, diameters and part numbers
 * are tied to the example files, so the two must be changed together.
 */
#include "drive_calc/drive_calc.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <istream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "quorvane_belt_data/calculation/run_context.h"
#include "quorvane_belt_data/models/belt_drive_type.h"
#include "support/edited_catalogues.h"
#include "support/temp_dir.h"
#include "support/test_assets.h"

namespace quorvane {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;

// The exact field set of a response row. It is compared as a set, so the order here is free, but a
// field added to, renamed in or dropped from a row fails checkResponse until this list follows.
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

// Besides being compared with the response's counters as a set, these names are used in
// checkResponse to look up each counter and hold it against totalRejectedCount.
const std::vector<std::string> kCounterFields{
    "maxBeltSpeedCount",      "optimalBeltTypeCount", "otherReasonsCount",
    "minCenterDistanceCount", "serviceFactorCount",   "driveRBushingCount",
    "driveNBushingCount",     "bothBushingsCount",    "totalRejectedCount"};

// The exact field set of a layout report, compared in the new-design test. Several names also
// occur in a row, and the tests compare some of those values between the two.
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

// Returns a sorted set, so two objects compare equal by their names whatever the order of their
// members. Values are ignored; a null field still counts as present.
std::set<std::string> keysOf(const json& object) {
  std::set<std::string> keys;
  for (const auto& [key, value] : object.items()) keys.insert(key);
  return keys;
}

// Turns an expected list into the form keysOf returns. A name listed twice by mistake would
// collapse into one entry and go unnoticed.
std::set<std::string> setOf(const std::vector<std::string>& names) {
  return {names.begin(), names.end()};
}

// Reads an example request by file name. A file that is missing or not valid JSON makes
// json::parse throw, which fails the test at once. The asset folder in the file is overwritten, so
// the result does not depend on the working directory.
json readExample(const std::string& name) {
  std::ifstream in(fs::path(QV_EXAMPLES_DIR) / name);
  json request = json::parse(in);
  request["assets"] = test_support::sampleAssetDir().string();  // the test build's assets
  return request;
}

// What a caller sees of one run. In-process runs and runs of the program both fill it, so
// expectBadInput can judge either kind.
struct Outcome {
  int status;
  std::string out;
  std::string err;
};

// Takes the raw text, so a test can pass what a json value cannot express: cut-off input, repeated
// keys, raw NUL bytes or extra blanks.
Outcome runText(const std::string& request) {
  // Each request loads its catalogues afresh, as a run of the program does, with a context of
  // its own.
  RunContext context;
  std::istringstream in(request);
  std::ostringstream out;
  std::ostringstream err;
  // The catalogues argument is left at its default, load, so the request's assets and key are put
  // to use in each call. With alreadyLoaded the caller would have to load them beforehand.
  const int status = drive_calc::run(in, out, err, context);
  return {status, out.str(), err.str()};
}

// dump() writes compact text with no blanks between tokens and with the keys sorted. Requests
// built this way are well formed and hold no repeated key, so tests of those faults edit the
// dumped text and call runText.
Outcome runJson(const json& request) {
  return runText(request.dump());
}

// A bad request fails with status 2, one JSON line naming the problem, and no response.
void expectBadInput(const Outcome& outcome, const std::string& expected, const std::string& name) {
  // The first three checks report and carry on, while the ASSERT lines return from this helper
  // alone; the calling test continues with its next case. The case name is added to each message
  // because the cases run in loops.
  EXPECT_EQ(outcome.status, drive_calc::kBadInput) << name;
  EXPECT_EQ(outcome.out, "") << name;
  ASSERT_FALSE(outcome.err.empty()) << name;
  // The first line break must also be the last character, which proves there is exactly one line.
  // With no line break find returns npos, and with a second line it returns an earlier position;
  // both differ from size() - 1.
  EXPECT_EQ(outcome.err.find('\n'), outcome.err.size() - 1) << name << ": " << outcome.err;
  // With exceptions switched off, text that does not parse gives a discarded value, for which
  // is_object() is false. The next check then reports the raw line instead of ending the test with
  // an exception.
  const json error = json::parse(outcome.err, nullptr, false);
  ASSERT_TRUE(error.is_object()) << name << ": " << outcome.err;
  EXPECT_EQ(keysOf(error), (std::set<std::string>{"error"})) << name;
  // The expected text need only occur somewhere in the message, so a case can name just the field
  // path and leave the rest of the wording free.
  EXPECT_NE(error.value("error", "").find(expected), std::string::npos)
      << name << ": " << outcome.err;
}

TEST(DriveCalcTest, BadRequestsNameTheProblem) {
  // A folder that exists but holds no catalogues. It must be refused as missing assets, just like
  // a path that does not exist.
  test_support::TempDir empty;
  struct Case {
    const char* name;
    std::function<void(json&)> edit;  // applied to a valid new-design request
    const char* expected;
  };
  // Each edit breaks one thing in a request that is otherwise valid, so the message can be traced
  // to that change. The edit that uses the empty folder captures it by reference, which works
  // because the folder outlives the list.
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
  // The request is read again for each case, so no edit carries over into the next. The type list
  // is set before the edit; the unknown-type case then appends to it and gets a two-entry list in
  // which just the second name is bad.
  for (const Case& c : cases) {
    json request = readExample("new_design.json");
    request["beltTypes"] = json::array({"stNaTalvyn8M"});
    c.edit(request);
    const Outcome outcome = runJson(request);
    expectBadInput(outcome, c.expected, c.name);
    // This has force for the wrong-key case, the one that puts this text into the request: the
    // refusal must say that the key is wrong without repeating it.
    EXPECT_EQ(outcome.err.find("not-the-sample-key"), std::string::npos)
        << "the key is never shown";
  }
}

TEST(DriveCalcTest, BadExistingDriveRequests) {
  // Each pair holds an edit and a part of the expected message; that part also serves as the case
  // name. The type stNaTalvyn is the beginning of real names such as stNaTalvyn8M, so the case
  // shows that a name has to match as a whole.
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
  // Two faults of the text as a whole: one request ends before its value, the other is valid JSON
  // but a list at the top, so it has no fields to look up.
  expectBadInput(runText("{\"assets\": "), "not valid JSON", "truncated");
  expectBadInput(runText("[1, 2]"), "must be a JSON object", "array");
}

// What every successful response holds, whatever the request.
void checkResponse(const json& response, const std::set<std::string>& requested,
                   const std::string& name) {
  // The response is const here, and reading an absent key of a const json object with [] is
  // undefined. The presence check therefore has to come first, and it has to be an ASSERT so that
  // the function stops.
  ASSERT_TRUE(response.contains("rows")) << name;
  const json& rows = response["rows"];
  // An empty list would let the loop below pass without checking anything.
  EXPECT_FALSE(rows.empty()) << name;
  for (const json& row : rows) {
    EXPECT_EQ(keysOf(row), setOf(kRowFields)) << name;
    const std::string typeName = row["beltDriveType"];
    EXPECT_TRUE(requested.count(typeName)) << name << ": " << typeName;
    const BeltDriveType type = BeltDriveType::fromName(typeName);
    // Friction types lie in two separate code ranges, 100 to 132 and 148 to 154. Codes 133 to 147,
    // which lie between them, are synchronous, so one range from 100 to 154 would misjudge them.
    const bool friction = BeltDriveTypeExtension::isInRange(type, 100, 132) ||
                          BeltDriveTypeExtension::isInRange(type, 148, 154);
    EXPECT_EQ(row["isFriction"], friction) << name << ": " << typeName;
    // Pairs are two-element arrays; synchronous rows carry pitch diameters, friction rows none.
    EXPECT_EQ(row["power"].size(), 2u) << name;
    // Unlike the pairs, this field has three entries.
    EXPECT_EQ(row["sapNumbers"].size(), 3u) << name;
    // The comparison works both ways: a friction row must have null here, and a synchronous row
    // must not.
    EXPECT_EQ(row["pitchDiameters"].is_null(), friction) << name << ": " << typeName;
    if (friction) {
      EXPECT_EQ(row["flangedPulleys"], json::array({false, false})) << name;
      // Among friction rows, those with a code of 151 or more must have no pulley part names and
      // those below must have them. Code 132 therefore needs names, while code 152 needs null.
      EXPECT_EQ(row["pulleyPartNames"].is_null(), type.code >= 151) << name << ": " << typeName;
    }
  }
  ASSERT_TRUE(response.contains("counters")) << name;
  EXPECT_EQ(keysOf(response["counters"]), setOf(kCounterFields)) << name;
  // Each counter must lie between 0 and the total. The total is in the list as well and is
  // compared with itself, which holds trivially. The counters are not required to add up to the
  // total.
  for (const std::string& counter : kCounterFields) {
    EXPECT_GE(response["counters"][counter].get<int>(), 0) << name << ": " << counter;
    EXPECT_LE(response["counters"][counter].get<int>(),
              response["counters"]["totalRejectedCount"].get<int>())
        << name << ": " << counter;
  }
}

// Runs the example with its full list of belt types; a type added to the example in a family not
// listed below, or a family losing its last solution, shows up in the comparison of families.
TEST(DriveCalcTest, NewDesignExampleCoversEveryRequestedFamily) {
  const json request = readExample("new_design.json");
  const Outcome outcome = runJson(request);
  // This must stop the test on failure: a failed run writes nothing to the output, and parsing an
  // empty text would throw and hide the error line.
  ASSERT_EQ(outcome.status, drive_calc::kOk) << outcome.err;
  EXPECT_EQ(outcome.err, "");
  const json response = json::parse(outcome.out);
  std::set<std::string> requested;
  for (const json& name : request["beltTypes"]) requested.insert(name.get<std::string>());
  checkResponse(response, requested, "new design");

  // Rows come type by type (each type's rows together); every driven speed is within the
  // tolerances; every family of lines found solutions.
  std::set<std::string> families;
  // Types whose block of rows has ended. For rows of types A, A, B, A the change to B puts A into
  // the set, and the change back to A finds it there and fails.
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
    // The bounds are the example's driven speed of 875 less and plus 3 percent, 848.75 and 901.25.
    // They are written out here rather than read from the request, so a changed speed or tolerance
    // in the example needs a change here.
    EXPECT_GE(row["driveNSpeed"].get<double>(), 875 * 0.97);
    EXPECT_LE(row["driveNSpeed"].get<double>(), 875 * 1.03);
    EXPECT_EQ(row["driveRSpeed"], 1750.0);
    // Both shaft sizes are "-1" in the row, while the report further down shows the same two as
    // "N/S". The row carries the raw marker and the report the text for a reader.
    EXPECT_EQ(row["shaftSizes"], json::array({"-1", "-1"}));
    // The code ranges leave gaps: 142, 143 and 148 to 150 belong to no family here, and a row with
    // such a code adds nothing to the set.
    if (type.code <= 132) families.insert("V-belt");
    if (type.code >= 151 && type.code <= 154) families.insert("ribbed");
    if (type.code >= 133 && type.code <= 137) families.insert("Zentor");
    if (type.code >= 138 && type.code <= 141) families.insert("Talvyn");
    if (type.code >= 144 && type.code <= 145) families.insert("Quessar");
    if (type.code >= 146 && type.code <= 147) families.insert("Brenzo");
    if (type.code >= 155 && type.code <= 156) families.insert("Lumeth");
  }
  // Compares for equality, so one family without a single row fails the test even when the others
  // have many.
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
  // The searched text ends in a minus sign, so the first figure after the colon has to be a
  // negative movement.
  EXPECT_NE(notes.find("Recommended center distance movement for installation and take up: -"),
            std::string::npos);
  // The unit closes the notes. For notes shorter than three characters the subtraction would wrap
  // around and substr would throw, which still fails the test.
  EXPECT_EQ(notes.substr(notes.size() - 3), " mm");
}

// The driver no longer redirects std::cerr: the library writes its lines only through its
// diagnostics sink, so a successful run leaves the process's stderr untouched.
TEST(DriveCalcTest, LibraryWritesNothingToTheProcessStderr) {
  // Covers both modes, with one new design and two existing drives.
  for (const char* example : {"new_design.json", "existing_talvyn.json", "existing_dravik.json"}) {
    ::testing::internal::CaptureStderr();
    // The error stream passed to run() is a string stream of its own, so whatever the capture
    // picks up was written to the process's stderr directly, past that stream.
    const Outcome outcome = runJson(readExample(example));
    // Google Test allows one stderr capture at a time, so it must be ended in each pass before the
    // next pass starts another.
    const std::string printed = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(outcome.status, drive_calc::kOk) << example << ": " << outcome.err;
    EXPECT_EQ(printed, "") << example;
  }
}

// A new synchronous design names a stock belt. These drives once gave a row at exactly the
// requested centres on a belt of no stock length: the search had found a stock length near the
// end of the travel that the final placement from the requested position missed.
TEST(DriveCalcTest, SynchronousNewDesignsOfferStockLengthsOnly) {
  struct Case {
    std::vector<std::string> types;
    double power, driverSpeed, drivenSpeed, centre, installation, takeUp;
  };
  // The first two drives keep the speed, 1:1, and the third speeds up from 1460 to 1825, a factor
  // of 1.25. Where two types are given, both have to find a row.
  const Case cases[] = {
      {{"stNaMorvath8M"}, 1.5, 2900, 2900, 350, 10, 20},
      {{"stNaBrenzo14XVP", "stNaLumethC14M"}, 15, 1460, 1460, 900, 25, 25},
      {{"stNaBrenzo14XVP", "stNaLumethC14M"}, 45, 1460, 1825, 1000, 30, 30},
  };
  for (const Case& c : cases) {
    json request = readExample("new_design.json");
    // The checks below look at rows alone, so no report is asked for.
    request.erase("report");
    request["beltTypes"] = c.types;
    // A reference into the request, so the assignments below change the request itself; a copy
    // would leave the example's values in place.
    json& in = request["inputs"];
    in["power"] = c.power;
    in["driverSpeed"] = c.driverSpeed;
    in["drivenSpeed"] = c.drivenSpeed;
    in["centreDistance"] = c.centre;
    in["installationTravel"] = c.installation;
    in["takeUpTravel"] = c.takeUp;
    in["syncServiceFactor"] = 1.5;
    const Outcome outcome = runJson(request);
    ASSERT_EQ(outcome.status, drive_calc::kOk) << outcome.err;
    const json response = json::parse(outcome.out);
    std::set<std::string> typesWithRows;
    for (const json& row : response["rows"]) {
      typesWithRows.insert(row["beltDriveType"].get<std::string>());
      // A row's warnings are one text, unlike the warnings of the whole response, which are a
      // list. The part number and centre distance are printed to identify the offending row.
      EXPECT_EQ(row["warnings"].get<std::string>().find("Special belt length"), std::string::npos)
          << row["beltPartNumber"] << " at " << row["centerDistance"];
    }
    // Requires rows for each requested type. Without this, a type that found nothing would pass
    // the loop above unseen.
    EXPECT_EQ(typesWithRows, std::set<std::string>(c.types.begin(), c.types.end()));
  }
}

// Each example names one belt type, so the set passed to checkResponse has a single entry and a
// row of another type fails there.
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
      // Values are compared as JSON numbers, so 60 in the request equals 60.0 in the row. No
      // tolerance is allowed: the entered figures must come back unchanged.
      EXPECT_EQ(row["driveRDiameter"], request["drive"]["driverDiameter"]) << file;
      EXPECT_EQ(row["driveNDiameter"], request["drive"]["drivenDiameter"]) << file;
      EXPECT_EQ(row["driveRSpeed"], request["driverSpeed"]) << file;
    }
    // The report field must be absent when it was not asked for, not merely null. Null is the
    // answer to a report that was asked for with both pages off.
    EXPECT_EQ(response.contains("report"), request.contains("report")) << file;
  }
}

TEST(DriveCalcTest, ExistingDriveReportsFollowThePageFlags) {
  // Layout in inches (synchronous drive).
  json request = readExample("existing_talvyn.json");
  // The status is not checked in this test. A failed run leaves the output empty, and json::parse
  // then throws, which fails the test without showing the error line.
  json response = json::parse(runJson(request).out);
  json report = response["report"];
  // An existing drive shows "N/A" for its shafts, where the new design without shaft sizes shows
  // "N/S".
  EXPECT_EQ(report["shaftSizes"], json::array({"N/A", "N/A"}));
  EXPECT_EQ(report["categoryName"], "Talvyn");
  const std::string notes = report["notes"];
  EXPECT_EQ(notes.substr(notes.size() - 5), " Inch");

  // Layout of a second-shape line: sprocket part numbers from the teeth, pitch and belt width.
  request = readExample("existing_brenzo.json");
  response = json::parse(runJson(request).out);
  report = response["report"];
  const json& brenzoRow = response["rows"][0];
  // The width is rounded to a whole number before it becomes text. A width of 30.0 must give "30"
  // in the part number, whereas to_string on the double would give "30.000000".
  const std::string width = std::to_string(
      static_cast<int>(std::lround(brenzoRow["beltCountAndWidth"][1].get<double>())));
  // With a width of 30 the two names would be 32.0G-8M-30 and 64.0G-8M-30. The teeth, 32 and 64,
  // belong to the example's pulleys, while the width is taken from the row.
  EXPECT_EQ(report["sprocketPartNumbers"], json::array({"32.0G-8M-" + width, "64.0G-8M-" + width}));
  EXPECT_EQ(report["toothPitch"], 8.0);
  EXPECT_EQ(report["pitchDiameters"], brenzoRow["pitchDiameters"]);

  // Tensioning only (V-belt drive): the tension values and nothing else.
  request = readExample("existing_dravik.json");
  response = json::parse(runJson(request).out);
  report = response["report"];
  const json& row = response["rows"][0];
  // The tension values must equal those of the row, while the category and notes, which the layout
  // fills, stay empty.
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
  // The only difference between the two files is an unknown type name, so the two runs must differ
  // because of it.
  bad["beltType"] = "stNaOstrelPX";
  const fs::path goodFile = dir.write("good.json", good.dump());
  const fs::path badFile = dir.write("bad.json", bad.dump());
  // Runs the program once with its three streams redirected to files. Both runs use the same two
  // output files; the shell empties them on each start, and their contents are copied into the
  // Outcome before the next run.
  auto run = [&dir](const fs::path& request) {
    const std::string command = std::string(QV_DRIVE_CALC) + " <" + request.string() + " >" +
                                (dir.path() / "out").string() + " 2>" +
                                (dir.path() / "err").string();
    const int status = std::system(command.c_str());
    auto read = [](const fs::path& file) {
      std::ifstream in(file);
      // Stream buffer iterators copy each character, blanks and line breaks included, which the
      // one-line check on the error text relies on. A file that cannot be opened gives an empty
      // text.
      return std::string{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    };
    // std::system returns a wait status and not the exit status itself, so it has to be unpacked.
    // A program ended by a signal has no exit status and is given as -1, which matches none of the
    // driver's statuses.
    return Outcome{WIFEXITED(status) ? WEXITSTATUS(status) : -1, read(dir.path() / "out"),
                   read(dir.path() / "err")};
  };

  const Outcome ok = run(goodFile);
  EXPECT_EQ(ok.status, 0) << ok.err;
  EXPECT_EQ(ok.err, "") << "nothing on stderr on success";
  EXPECT_FALSE(json::parse(ok.out)["rows"].empty());

  const Outcome failed = run(badFile);
  expectBadInput(failed, "unknown belt type: stNaOstrelPX", "program");
}

// One refused request. The two texts are plain pointers, so what they point to must live until the
// cases have run; literals do, and a built string has to be kept in a variable.
struct EditCase {
  const char* name;
  std::function<void(json&)> edit;
  const char* expected;  // part of the error text
};

// Runs a list of faults against one example, reading it afresh each time so that an edit affects
// its own case alone.
void expectAllBadInput(const char* example, const std::vector<EditCase>& cases) {
  for (const EditCase& c : cases) {
    json request = readExample(example);
    // Must come before the edit, since some edits replace beltTypes themselves and would be
    // overwritten. Requests for an existing drive have no such list and stay as they are.
    if (request["mode"] == "new") request["beltTypes"] = json::array({"stNaTalvyn8M"});
    c.edit(request);
    expectBadInput(runJson(request), c.expected, c.name);
  }
}

// Every number is range-checked before any engine runs: negative power once gave negative
// tensions and a driven speed of -5.3e17 rpm with status 0.
TEST(DriveCalcTest, NumbersOutOfRangeAreRefusedWithTheirFieldPath) {
  // Builds an edit for one input. The inner lambda copies the field and the value, because it runs
  // long after this call has returned and references to the parameters would dangle.
  auto set = [](const char* field, double value) {
    return [field, value](json& r) { r["inputs"][field] = value; };
  };
  // The limits are tried from both sides. A week has 7 * 24 = 168 hours, so 169 is the first whole
  // number beyond it. The value 1e308 still fits a double and parses as a number, so it is the
  // range check that has to refuse it and not the parser.
  expectAllBadInput(
      "new_design.json",
      {
          {"negative power", set("power", -7.5), "field inputs.power must be at least 0.01"},
          {"zero power", set("power", 0), "field inputs.power"},
          {"absurd power", set("power", 1e308), "field inputs.power"},
          {"zero driver speed", set("driverSpeed", 0), "field inputs.driverSpeed"},
          {"negative driven speed", set("drivenSpeed", -875), "field inputs.drivenSpeed"},
          {"negative centre distance", set("centreDistance", -800), "field inputs.centreDistance"},
          {"zero centre distance", set("centreDistance", 0), "field inputs.centreDistance"},
          {"negative take-up", set("takeUpTravel", -1), "field inputs.takeUpTravel"},
          {"absurd installation travel", set("installationTravel", 1e308),
           "field inputs.installationTravel"},
          {"negative tolerance", set("drivenSpeedPlusTolerance", -3),
           "field inputs.drivenSpeedPlusTolerance"},
          {"whole speed as tolerance", set("drivenSpeedMinusTolerance", 100),
           "field inputs.drivenSpeedMinusTolerance"},
          {"zero service factor", set("syncServiceFactor", 0), "field inputs.syncServiceFactor"},
          {"negative service factor", set("vBeltServiceFactor", -1.2),
           "field inputs.vBeltServiceFactor"},
          {"negative energy cost", set("energyCost", -0.06), "field inputs.energyCost"},
          {"more hours than a week", set("hoursPerWeek", 169), "field inputs.hoursPerWeek"},
          {"more weeks than a year", set("weeksPerYear", 60), "field inputs.weeksPerYear"},
          {"negative maximum diameter", set("driverMaxDiameter", -1),
           "field inputs.driverMaxDiameter"},
          {"absurd maximum width", set("drivenMaxWidth", 1e300), "field inputs.drivenMaxWidth"},
      });
  // The same helper for the fields under drive. The driver speed of an existing drive is a
  // top-level field, so its case below writes its edit out.
  auto setDrive = [](const char* field, double value) {
    return [field, value](json& r) { r["drive"][field] = value; };
  };
  expectAllBadInput(
      "existing_talvyn.json",
      {
          {"negative power", setDrive("power", -5.5), "field drive.power"},
          {"zero pulley", setDrive("driverDiameter", 0), "field drive.driverDiameter"},
          {"negative pulley", setDrive("drivenDiameter", -60), "field drive.drivenDiameter"},
          {"negative energy cost", setDrive("energyCost", -1), "field drive.energyCost"},
          {"absurd weeks", setDrive("weeksPerYear", 1e308), "field drive.weeksPerYear"},
          {"zero service factor", setDrive("syncServiceFactor", 0),
           "field drive.syncServiceFactor"},
          {"zero driver speed", [](json& r) { r["driverSpeed"] = 0; }, "field driverSpeed"},
      });
  // Numbers too large for a double are not JSON numbers at all.
  expectBadInput(runText(R"({"assets": "x", "key": "k", "mode": "new", "power": 1e999})"),
                 "not valid JSON", "overflowing number");
}

// Every number has a sound floor: tiny positive values once slipped past "greater than 0" (a
// centre distance of 1e-200 failed with a tensioner angle that is not a number and status 1, a
// denormal load gave a row whose service factor is not a number, a service factor of nearly 0
// rated hundreds of rows against it).
TEST(DriveCalcTest, TinyPositiveNumbersAreRefusedWithTheirFieldPath) {
  // Greater than 0 and an ordinary double, yet its square, 1e-400, is too small for a double and
  // becomes 0. The constants are static so that lambdas can use them without capturing them.
  static constexpr double kTiny = 1e-200;
  // Rounds to the smallest positive double. Its reciprocal is too large for a double and becomes
  // infinity, so a check for "greater than 0" alone would let it reach such a division.
  static constexpr double kDenormal = 4.9e-324;
  std::vector<EditCase> newCases;
  // Four fields with two values each give eight cases. The field name serves both as the case name
  // and as the text looked for in the message.
  for (const char* field : {"power", "driverSpeed", "drivenSpeed", "centreDistance"}) {
    for (double value : {kTiny, kDenormal}) {
      newCases.push_back({field, [field, value](json& r) { r["inputs"][field] = value; }, field});
    }
  }
  // EditCase keeps just a pointer to the expected text, so these strings are named variables that
  // live beyond the call that runs the cases.
  const std::string sf = "inputs.syncServiceFactor must be at least 1.0";
  const std::string vf = "inputs.vBeltServiceFactor must be at least 1.0";
  newCases.push_back({"service factor near 0",
                      [](json& r) { r["inputs"]["syncServiceFactor"] = 1e-9; }, sf.c_str()});
  // A value just under the floor of 1.0 shows where the limit lies, which the tiny value before it
  // would not.
  newCases.push_back({"service factor below 1",
                      [](json& r) { r["inputs"]["vBeltServiceFactor"] = 0.99; }, vf.c_str()});
  expectAllBadInput("new_design.json", newCases);

  std::vector<EditCase> existingCases;
  for (const char* field : {"power", "driverDiameter", "drivenDiameter"}) {
    for (double value : {kTiny, kDenormal}) {
      existingCases.push_back(
          {field, [field, value](json& r) { r["drive"][field] = value; }, field});
    }
  }
  existingCases.push_back(
      {"driver speed", [](json& r) { r["driverSpeed"] = kDenormal; }, "field driverSpeed"});
  existingCases.push_back({"service factor", [](json& r) { r["drive"]["syncServiceFactor"] = 0.5; },
                           "drive.syncServiceFactor must be at least 1.0"});
  // This field is a text that holds a number. The text itself reads well, so the refusal shows
  // that the floor applies to numbers given as texts too.
  existingCases.push_back({"tiny length", [](json& r) { r["drive"]["dimensionValue"] = "1e-200"; },
                           "field drive.dimensionValue"});
  expectAllBadInput("existing_talvyn.json", existingCases);
  // Here the dimension is a centre distance, while in the example before it is a belt length. Both
  // meanings of the field need a floor.
  expectAllBadInput(
      "existing_dravik.json",
      {{"tiny centre distance", [](json& r) { r["drive"]["dimensionValue"] = "1e-200"; },
        "field drive.dimensionValue"}});

  // The floors themselves are calculated, never a failed calculation.
  json request = readExample("new_design.json");
  request.erase("report");
  // One synchronous type, one V-belt type and one ribbed type, so the lowest values pass through
  // the different kinds of calculation.
  request["beltTypes"] = json::array({"stNaTalvyn8M", "stNaClassicalB", "stNaOstrelPK"});
  json& in = request["inputs"];
  // Each value is the lowest one accepted, so the limits are inclusive: a power of exactly 0.01
  // and a service factor of exactly 1 must not be refused.
  in["power"] = 0.01;
  in["driverSpeed"] = 1;
  in["drivenSpeed"] = 1;
  in["centreDistance"] = 10;
  in["syncServiceFactor"] = 1;
  in["vBeltServiceFactor"] = 1;
  const Outcome floors = runJson(request);
  // Success is required, but not rows: a design for which nothing fits is still an answered
  // request.
  EXPECT_EQ(floors.status, drive_calc::kOk) << floors.err;
  json existing = readExample("existing_dravik.json");
  existing["drive"]["dimensionValue"] = "10";
  existing["drive"]["power"] = 0.01;
  existing["drive"]["vBeltServiceFactor"] = 1;
  existing["driverSpeed"] = 1;
  const Outcome existingFloors = runJson(existing);
  // Status 0 and status 2 both pass, since centres 10 apart may be turned down for the drive's
  // pulleys. What is ruled out is status 1, a calculation that starts and breaks down.
  EXPECT_NE(existingFloors.status, drive_calc::kCalculationFailed) << existingFloors.err;
}

// A key given twice in one object is refused: the parser kept the last one silently, so the
// outcome depended on the order of the members.
TEST(DriveCalcTest, RepeatedKeysAreRefused) {
  // A json object holds each key once, so a repetition can be made only in the text. The compact
  // form of dump() also makes the searched members predictable, with no blank after the colon.
  const std::string text = readExample("existing_talvyn.json").dump();
  // Puts a second member straight after the first match of the given one: "power":5.5 becomes
  // "power":5.5,"power":55. A missing match is reported with EXPECT, because the ASSERT macros
  // cannot be used in a function that returns a value.
  auto repeat = [&text](const std::string& member, const std::string& again) {
    const std::size_t at = text.find(member);
    EXPECT_NE(at, std::string::npos) << member;
    std::string edited = text;
    edited.insert(at + member.size(), "," + again);
    return edited;
  };
  expectBadInput(runText(repeat("\"power\":5.5", "\"power\":55")),
                 "field drive.power is given more than once", "nested");
  // With the last value winning, this request would turn into a new design, so the repetition must
  // be refused before the mode is acted on.
  expectBadInput(runText(repeat("\"mode\":\"existing\"", "\"mode\":\"new\"")),
                 "field mode is given more than once", "top level");
  // Repeating the same value would change nothing in the outcome, yet it is refused as well: the
  // rule concerns the key and not the value.
  expectBadInput(runText(repeat("\"power\":5.5", "\"power\":5.5")),
                 "field drive.power is given more than once", "same value");
  // The same name in different objects is no repetition.
  EXPECT_EQ(runText(text).status, drive_calc::kOk);

  // Wide objects: the repeat is found however many members come first, and members of a
  // sibling object never count.
  std::string members;
  constexpr int kWide = 20000;
  // Each member ends in a comma, so the whole block can be put in front of the members an object
  // already has.
  for (int i = 0; i < kWide; ++i) members += "\"m" + std::to_string(i) + "\":0,";
  std::string wide = text;
  // The offset 9 is the length of "drive":{ with its quotes, so the block lands just inside the
  // opening brace. It holds m0 to m19999, and the added member repeats m19999, with 19999 other
  // members before the first of the pair.
  wide.insert(wide.find("\"drive\":{") + 9, members + "\"m" + std::to_string(kWide - 1) + "\":1,");
  expectBadInput(runText(wide), "field drive.m19999 is given more than once", "wide object");
  std::string siblings = text;
  // The block ends in a comma, which JSON does not allow before a closing brace, so a last member
  // follows it. The drive object is searched for after this insertion, because its position has
  // moved.
  siblings.insert(siblings.find('{') + 1, "\"other\":{" + members + "\"last\":0},");
  // The same 20000 names now stand in two sibling objects, once in each. A check that kept one set
  // of names for the whole request would report them as repeated.
  siblings.insert(siblings.find("\"drive\":{") + 9, members);
  const Outcome unrepeated = runText(siblings);
  // Looks just for the repetition message and leaves open how the added fields are treated
  // otherwise.
  EXPECT_EQ(unrepeated.err.find("more than once"), std::string::npos) << unrepeated.err;
}

// A request nested deeper than 64 levels is refused before it is parsed: the cost of the parse
// and of the repeated-key check grew with the square of the depth (40,000 levels took 1.6 GB).
// Brackets inside texts do not count.
TEST(DriveCalcTest, DeepRequestsAreRefusedBeforeTheyAreParsed) {
  const std::string request = readExample("existing_talvyn.json").dump();
  // The request with one more member, whose value is given; the request itself is one level.
  const auto withMember = [&request](const std::string& value) {
    // Cuts off the request's closing brace, adds the member and closes the object again.
    return request.substr(0, request.size() - 1) + ",\"extra\":" + value + "}";
  };
  // Two levels give {"a":{"a":1}}. Each level costs six characters, five to open and one to close.
  const auto objects = [](std::size_t levels) {
    std::string text;
    for (std::size_t i = 0; i < levels; ++i) text += "{\"a\":";
    text += "1";
    return text + std::string(levels, '}');
  };
  // Two levels give [[]], so lists are nested without any keys.
  const auto lists = [](std::size_t levels) {
    return std::string(levels, '[') + std::string(levels, ']');
  };
  const std::string kRefusal = "request nests deeper than 64 levels";
  struct Case {
    const char* name;
    std::string text;
    bool refused;
  };
  // The request itself is level 1, so a value of 63 levels reaches exactly 64 and passes, while 64
  // levels make 65 and are refused. The unclosed text is not valid JSON either, yet it must be
  // refused for its depth, which shows the order of the checks. The largest case is 200,000 * 6 +
  // 1 characters, about 1.2 MB, which stays under the size bound, so depth is again the reason.
  const Case cases[] = {
      {"64 levels of objects", withMember(objects(63)), false},
      {"64 levels of lists", withMember(lists(63)), false},
      {"65 levels of objects", withMember(objects(64)), true},
      {"65 levels of lists", withMember(lists(64)), true},
      {"brackets inside a text", withMember("\"" + std::string(1000, '{') + "\\\"[[[\""), false},
      {"unclosed", std::string(65, '{'), true},
      {"200,000 levels (1.2 MB)", objects(200000), true},
  };
  for (const Case& c : cases) {
    const Outcome outcome = runText(c.text);
    if (c.refused) {
      expectBadInput(outcome, kRefusal, c.name);
    } else {
      EXPECT_EQ(outcome.status, drive_calc::kOk) << c.name << ": " << outcome.err;
    }
  }
  // A repeated key below the bound is still named with its path.
  std::string repeated = withMember(objects(10));
  // The innermost object alone holds "a":1; in the others the value of a is an object. The second
  // member goes in front of it, so the path names extra followed by ten times a.
  repeated.insert(repeated.rfind("\"a\":1"), "\"a\":2,");
  expectBadInput(runText(repeated), "field extra.a.a.a.a.a.a.a.a.a.a is given more than once",
                 "repeat at depth 11");
}

// A stream of a list of zeros ("[0,0,0,..." without its end) of a given size, handed out in
// chunks, that counts the bytes taken from it.
class ZerosStream : public std::streambuf {
 public:
  // The size is the number of bytes the stream will hand out before it reports its end.
  explicit ZerosStream(std::size_t size) : left_(size) {}
  // Counts bytes when a chunk is handed over and not when the reader consumes them, so it may be
  // ahead of the reader by up to one chunk.
  std::size_t taken() const { return taken_; }

 protected:
  // Called by the stream when the current chunk is used up. It fills the same array again, so
  // memory use stays at one chunk whatever the size of the stream.
  int_type underflow() override {
    if (left_ == 0) return traits_type::eof();
    const std::size_t n = std::min(left_, chunk_.size());
    for (std::size_t i = 0; i < n; ++i) {
      // The position in the whole stream and not in the chunk, so the pattern runs on across chunk
      // borders: 0 gives the bracket, 1 a zero, 2 a comma, 3 a zero.
      const std::size_t at = taken_ + i;
      chunk_[i] = at == 0 ? '[' : (at % 2 == 1 ? '0' : ',');
    }
    // Must follow the loop, which needs the count as it was before this chunk.
    taken_ += n;
    left_ -= n;
    // Offers just the n bytes filled; the last chunk may be shorter than the array, and the rest
    // of it holds old bytes.
    setg(chunk_.data(), chunk_.data(), chunk_.data() + n);
    // Returns the first character without consuming it, as underflow must. The conversion keeps a
    // character from being mistaken for the end mark.
    return traits_type::to_int_type(chunk_[0]);
  }

 private:
  // The chunk size appears again as the allowance in the test's limit on the bytes taken, so the
  // two must be changed together.
  std::array<char, 65536> chunk_{};
  std::size_t left_;
  std::size_t taken_ = 0;
};

// A request larger than the bound of 2 MiB is refused before it is parsed, having read no more
// than the bound and the chunk past it: a 20 MB list took 1.4 s and 336 MB, and a larger one
// ended the process without an error line. A request with a NUL byte is refused: the parser
// took the NUL for the end of the text and answered the request before it, ignoring the rest.
TEST(DriveCalcTest, LargeRequestsAndNulBytesAreRefusedBeforeTheyAreParsed) {
  // 2 << 20 is 2097152, the figure the refusal text below spells out.
  constexpr std::size_t kBound = std::size_t{2} << 20;
  const std::string request = readExample("existing_talvyn.json").dump();
  const std::string kTooLarge = "request is larger than 2097152 bytes";
  const std::string kNul = "request holds a NUL byte";
  std::string nulInText = request;
  // Overwrites the first letter of a type name with a raw NUL. The change is made in the dumped
  // text, since dump() would write a NUL as an escape and the byte would not be there.
  nulInText.replace(nulInText.find("stNa"), 1, std::string(1, '\0'));
  struct Case {
    const char* name;
    // A std::string and not a character pointer, because a pointer would lose what follows a NUL.
    std::string text;
    std::string refusal;  // empty: answered
  };
  // Blanks after a JSON value are allowed, so padding changes the size and nothing else. The
  // padded request of exactly 2097152 bytes must be answered, and one more blank must be refused.
  const Case cases[] = {
      {"blanks up to the bound", request + std::string(kBound - request.size(), ' '), ""},
      {"one byte past the bound", request + std::string(kBound - request.size() + 1, ' '),
       kTooLarge},
      {"a NUL and more bytes after the request", request + std::string(1, '\0') + "{\"a\":1}",
       kNul},
      {"a NUL after the request", request + std::string(1, '\0'), kNul},
      {"a NUL inside a text", nulInText, kNul},
  };
  for (const Case& c : cases) {
    const Outcome outcome = runText(c.text);
    if (c.refusal.empty()) {
      EXPECT_EQ(outcome.status, drive_calc::kOk) << c.name << ": " << outcome.err;
    } else {
      expectBadInput(outcome, c.refusal, c.name);
    }
  }

  // Four times the bound, so a reader that took the whole stream would be noticed. The list is
  // also never closed, so parsing it would give another message than the expected one.
  ZerosStream zeros(std::size_t{8} << 20);
  std::istream in(&zeros);
  std::ostringstream out;
  std::ostringstream err;
  RunContext context;
  // Called directly, because runText makes its own stream from a string and could not count what
  // is read.
  const int status = drive_calc::run(in, out, err, context);
  expectBadInput({status, out.str(), err.str()}, kTooLarge, "8 MiB list");
  // The limit is 2097152 + 65536 = 2162688 bytes. The one chunk of allowance is needed because the
  // reader has to go past the bound to see that there is more, and the stream hands out whole
  // chunks.
  EXPECT_LE(zeros.taken(), kBound + 65536);

  // The program: status 2 and the error line.
  test_support::TempDir dir;
  // Grows to at least 3 MiB and is closed when written, so this file is valid JSON and its size is
  // what is wrong with it first.
  std::string list = "[0";
  while (list.size() < (std::size_t{3} << 20)) list += ",0";
  const fs::path file = dir.write("large.json", list + "]");
  const std::string command = std::string(QV_DRIVE_CALC) + " <" + file.string() + " >" +
                              (dir.path() / "out").string() + " 2>" + (dir.path() / "err").string();
  const int exit = std::system(command.c_str());
  const auto read = [](const fs::path& path) {
    std::ifstream stream(path);
    return std::string{std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
  };
  // As in the exit status test, a program that was ended by a signal gives -1 and so fails the
  // comparison with status 2.
  expectBadInput({WIFEXITED(exit) ? WEXITSTATUS(exit) : -1, read(dir.path() / "out"),
                  read(dir.path() / "err")},
                 kTooLarge, "the program");
}

// Texts that hold numbers are read without the blanks around them, in every field alike.
TEST(DriveCalcTest, BlanksAroundNumberTextsAreIgnoredInEveryField) {
  json plain = readExample("existing_dravik.json");
  plain.erase("report");
  json padded = plain;
  padded["drive"]["widthGroove"] = " 2 ";
  padded["drive"]["dimensionValue"] = "\t650 ";
  const Outcome a = runJson(plain);
  const Outcome b = runJson(padded);
  ASSERT_EQ(a.status, drive_calc::kOk) << a.err;
  ASSERT_EQ(b.status, drive_calc::kOk) << b.err;
  // The whole output is compared character by character, so the blanks may neither change a figure
  // nor appear in the response.
  EXPECT_EQ(b.out, a.out);

  json design = readExample("new_design.json");
  design.erase("report");
  design["beltTypes"] = json::array({"stNaTalvyn8M"});
  // The size is set in both requests, so they differ in nothing but the blanks.
  design["inputs"]["driverShaftSize"] = "24";
  json paddedDesign = design;
  paddedDesign["inputs"]["driverShaftSize"] = " 24 ";
  const Outcome c = runJson(design);
  const Outcome d = runJson(paddedDesign);
  ASSERT_EQ(c.status, drive_calc::kOk) << c.err;
  ASSERT_EQ(d.status, drive_calc::kOk) << d.err;
  EXPECT_EQ(d.out, c.out);
  // Choice texts stay exact.
  padded["drive"]["widthGroove"] = "Standard ";
  expectBadInput(runJson(padded), "field drive.widthGroove", "choice with a blank");
}

// An echoed text keeps what follows a NUL, escaped in the error line.
TEST(DriveCalcTest, ErrorLinesEchoTextsPastANul) {
  json request = readExample("existing_talvyn.json");
  // The length is given explicitly, 4 + 1 + 6 = 11; without it the string would end at the NUL and
  // hold just stNa. In the dumped request the NUL is an escape and not a raw byte, so the request
  // gets past the check for NUL bytes and reaches the type lookup.
  request["beltType"] = std::string("stNa\0Talvyn", 11);
  const Outcome outcome = runJson(request);
  expectBadInput(outcome, "unknown belt type: stNa", "NUL");
  // The doubled backslash looks for the six characters of the escape in the raw error line,
  // followed by the rest of the name.
  EXPECT_NE(outcome.err.find("stNa\\u0000Talvyn"), std::string::npos) << outcome.err;
}

// Texts of an existing drive must be ones the catalogue lists: a groove count of 0 or a length
// that is no number once gave a row at the default 800 mm centre distance with no tensions.
TEST(DriveCalcTest, ExistingDriveTextsMustBeListedValues) {
  // Writes texts, unlike the helper of the same name in the range test, which writes numbers;
  // these fields are refused for their contents and not for their type.
  auto setDrive = [](const char* field, const char* value) {
    return [field, value](json& r) { r["drive"][field] = value; };
  };
  // A text such as 650mm begins with a number, so the case shows that the text must be a number to
  // its end. The text -650 is a number throughout and is refused for its range.
  expectAllBadInput(
      "existing_dravik.json",
      {
          {"no grooves", setDrive("widthGroove", "0"), "field drive.widthGroove"},
          {"groove count not made", setDrive("widthGroove", "99"), "field drive.widthGroove"},
          {"groove text", setDrive("widthGroove", "two"), "field drive.widthGroove"},
          {"centre distance not a number", setDrive("dimensionValue", "650mm"),
           "field drive.dimensionValue"},
          {"negative centre distance", setDrive("dimensionValue", "-650"),
           "field drive.dimensionValue"},
      });
  // NaN and Infinity are words that number readers may accept, so they get cases of their own. A
  // length of 40 is a proper number and fails later, against the pulleys, which is why its message
  // differs.
  expectAllBadInput(
      "existing_talvyn.json",
      {
          {"width not made", setDrive("widthGroove", "7"), "field drive.widthGroove"},
          {"width with a blank", setDrive("widthGroove", "Standard "), "field drive.widthGroove"},
          {"unknown dimension key", setDrive("dimensionKey", "length"), "field drive.dimensionKey"},
          {"length not a number", setDrive("dimensionValue", "twelve hundred"),
           "field drive.dimensionValue"},
          {"empty length", setDrive("dimensionValue", ""), "field drive.dimensionValue"},
          {"NaN length", setDrive("dimensionValue", "NaN"), "field drive.dimensionValue"},
          {"infinite length", setDrive("dimensionValue", "Infinity"), "field drive.dimensionValue"},
          {"zero length", setDrive("dimensionValue", "0"), "field drive.dimensionValue"},
          {"length the pulleys cannot take", setDrive("dimensionValue", "40"), "cannot be fitted"},
      });
}

TEST(DriveCalcTest, BeltTypeListsAndShaftSizesAreChecked) {
  json many = json::array();
  // The list breaks two rules, since it also repeats one type. The expected text is the one about
  // the count, so that rule has to win over the one about repetition.
  for (int i = 0; i < 5000; ++i) many.push_back("stNaTalvyn8M");
  expectAllBadInput(
      "new_design.json",
      {
          {"repeated type",
           [](json& r) {
             r["beltTypes"] = {"stNaTalvyn8M", "stNaTalvyn5M", "stNaTalvyn8M"};
           },
           "field beltTypes names stNaTalvyn8M twice"},
          {"more types than exist", [&](json& r) { r["beltTypes"] = many; },
           "more types than there are"},
          {"shaft size not offered", [](json& r) { r["inputs"]["driverShaftSize"] = "13"; },
           "field inputs.driverShaftSize"},
          {"shaft size as text", [](json& r) { r["inputs"]["drivenShaftSize"] = "big"; },
           "field inputs.drivenShaftSize"},
          {"metric size in inches",
           [](json& r) {
             // The size 24 is accepted in millimetres further down, so the refusal here depends on
             // the unit: a size must be offered in the unit that the request names.
             r["inputs"]["shaftUnit"] = "In";
             r["inputs"]["drivenShaftSize"] = "24";
           },
           "field inputs.drivenShaftSize"},
          {"unknown unit", [](json& r) { r["inputs"]["shaftUnit"] = "cm"; },
           "field inputs.shaftUnit"},
      });
  // Sizes the catalogue offers pass, in either unit.
  for (const auto& [unit, size] : {std::pair{"Mm", "24"}, std::pair{"In", "3/4"}}) {
    json request = readExample("new_design.json");
    request["beltTypes"] = json::array({"stNaTalvyn8M"});
    request.erase("report");
    request["inputs"]["shaftUnit"] = unit;
    request["inputs"]["driverShaftSize"] = size;
    const Outcome outcome = runJson(request);
    EXPECT_EQ(outcome.status, drive_calc::kOk) << unit << ": " << outcome.err;
    EXPECT_EQ(outcome.err, "");
  }
}

// The error line is one JSON line that echoes at most about 80 characters of a value.
TEST(DriveCalcTest, ErrorLinesEchoOnlyTheStartOfLongValues) {
  // 10004 characters, far beyond the 80 that may be echoed. The expected text in the first case
  // needs just the beginning of the name.
  const std::string longName = "stNa" + std::string(10000, 'Q');
  expectAllBadInput(
      "new_design.json",
      {
          {"long type name", [&](json& r) { r["beltTypes"] = {longName}; },
           "unknown belt type: stNaQQQ"},
          {"long mode", [&](json& r) { r["mode"] = longName; }, "field mode"},
          {"long assets path", [&](json& r) { r["assets"] = "/" + longName; }, "missing assets"},
      });
  json request = readExample("new_design.json");
  // The braces make a list with one entry, not a plain text; a text here would be refused for its
  // type before the name is looked at.
  request["beltTypes"] = {longName};
  // Leaves room for 80 echoed characters and the words around them, but is far too small for the
  // 10004 characters of the name.
  EXPECT_LT(runJson(request).err.size(), 200u);
}

// A type whose catalogue carries no belts gives no rows, and the response says why.
TEST(DriveCalcTest, TypesTheCataloguesDoNotCarryAreNamed) {
  test_support::TempDir dir;
  // Makes a set of catalogues in the folder from which the belts of section B have been removed;
  // catalogues of other file types are returned unedited.
  test_support::loadEditedCatalogues(dir, [](FileType type, json& source) {
    if (type != FileType::dravik) return;
    json& stock = source["STANDARDSTOCKSIZES"];
    // The rows to keep are gathered in a new list, since removing entries from the list during the
    // loop would disturb the iteration. A row without a Section is kept.
    json kept = json::array();
    for (const json& row : stock) {
      if (row.value("Section", "") != "B") kept.push_back(row);
    }
    stock = kept;
  });
  json request = readExample("new_design.json");
  request["assets"] = dir.path().string();
  request["beltTypes"] = {"stNaClassicalB", "stNaTalvyn8M"};
  request.erase("report");
  const Outcome outcome = runJson(request);
  ASSERT_EQ(outcome.status, drive_calc::kOk) << outcome.err;
  const json response = json::parse(outcome.out);
  // Status 0 with one warning: the missing belts do not make the request a bad one, and the type
  // that still has belts is not named.
  ASSERT_EQ(response["warnings"].size(), 1u) << response["warnings"].dump();
  EXPECT_NE(response["warnings"][0].get<std::string>().find("stNaClassicalB"), std::string::npos);
  for (const json& row : response["rows"]) EXPECT_EQ(row["beltDriveType"], "stNaTalvyn8M");

  // The counterpart with the unedited catalogues: without anything to report, warnings is an empty
  // list and neither null nor left out.
  request = readExample("new_design.json");
  request.erase("report");
  request["beltTypes"] = {"stNaTalvyn8M"};
  EXPECT_EQ(json::parse(runJson(request).out)["warnings"], json::array());
}

// A damaged catalogue is reported as damaged, never as a wrong key, and without its text.
TEST(DriveCalcTest, DamagedCataloguesAreNotAWrongKey) {
  test_support::TempDir dir;
  // The same relative folder is used on both sides, so the copy has the layout expected under an
  // asset root.
  const fs::path from = test_support::sampleAssetDir() / CatalogueRelease::assetFolder;
  const fs::path to = dir.path() / CatalogueRelease::assetFolder;
  // Creates the parent folders too, which fs::copy would not do. As the target then exists, the
  // copy puts the files straight into it.
  fs::create_directories(to);
  fs::copy(from, to, fs::copy_options::recursive);
  {
    // The inner block closes the file before the request runs; otherwise the added line break
    // could still sit in the stream's buffer. Append mode keeps the contents, so one line break is
    // the whole damage.
    std::ofstream append(to / "talvyn_data.txt", std::ios::app);
    append << "\n";
  }
  json request = readExample("existing_talvyn.json");
  request["assets"] = dir.path().string();
  // The key is still the right one here, so the message has to speak of damage.
  expectBadInput(runJson(request), "damaged catalogue:", "trailing line break");
  request["key"] = "not-the-sample-key";
  const Outcome wrongKey = runJson(request);
  // With both a damaged catalogue and a wrong key, the test fixes the status and leaves open which
  // of the two the message names.
  EXPECT_EQ(wrongKey.status, drive_calc::kBadInput);
}
}  // namespace
}  // namespace quorvane
