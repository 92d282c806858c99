// Golden rows: every example request and a small grid of new designs, their rows (with the
// rejection counters and report data) written one JSON line per row and compared byte for byte
// with the files under golden/.
// Any change of a number, a text or the row order shows. After a deliberate change, run with
// QV_REPIN=1 to rewrite the files, then review the diff.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "drive_calc/drive_calc.h"
#include "quorvane_belt_data/calculation/run_context.h"
#include "support/test_assets.h"

namespace quorvane {
namespace {

using ordered = nlohmann::ordered_json;
namespace fs = std::filesystem;

bool repinRequested() {
  const char* value = std::getenv("QV_REPIN");
  return value != nullptr && std::string_view(value) == "1";
}

ordered readOrderedExample(const std::string& name) {
  std::ifstream in(fs::path(QV_EXAMPLES_DIR) / name);
  ordered request = ordered::parse(in);
  request["assets"] = test_support::sampleAssetDir().string();
  return request;
}

// Each request loads its catalogues afresh: nothing kept by one run would serve the next, so
// each has a context of its own.
ordered calculateOrdered(const ordered& request, bool accelerated) {
  RunContext context;
  context.setAccelerated(accelerated);
  std::istringstream in(request.dump());
  std::ostringstream out;
  std::ostringstream err;
  const int status = drive_calc::run(in, out, err, context);
  EXPECT_EQ(status, drive_calc::kOk) << err.str();
  return status == drive_calc::kOk ? ordered::parse(out.str())
                                   : ordered{{"rows", ordered::array()}};
}

// One line per row, then the rejection counters, the warnings and the report.
std::string goldenText(const ordered& response) {
  std::string text;
  for (const ordered& row : response["rows"]) text += row.dump() + "\n";
  text += "counters " + response.value("counters", ordered(nullptr)).dump() + "\n";
  text += "warnings " + response.value("warnings", ordered::array()).dump() + "\n";
  text += "report " + response.value("report", ordered(nullptr)).dump() + "\n";
  return text;
}

// The new-design example with other drive values: small and large power, a large ratio, a short
// and a long centre distance, a slow motor.
ordered gridRequest(double power, double driverSpeed, double drivenSpeed, double centre) {
  ordered request = readOrderedExample("new_design.json");
  request.erase("report");
  ordered& inputs = request["inputs"];
  inputs["power"] = power;
  inputs["driverSpeed"] = driverSpeed;
  inputs["drivenSpeed"] = drivenSpeed;
  inputs["centreDistance"] = centre;
  return request;
}

struct GoldenCase {
  std::string name;
  ordered request;
  // Off: the searches run plain, without their memory of positions and the skip of stock
  // lengths; the rows must be the golden ones all the same.
  bool accelerated = true;
};

void PrintTo(const GoldenCase& golden, std::ostream* out) {
  *out << golden.name;
}

std::vector<GoldenCase> goldenCases() {
  std::vector<GoldenCase> cases;
  for (const char* line :
       {"brenzo", "dravik", "lumeth", "morvath", "ostrel", "quessar", "talvyn", "zentor"}) {
    const std::string file = std::string("existing_") + line + ".json";
    cases.push_back({std::string("existing_") + line, readOrderedExample(file)});
  }
  // Strict, with a required factor the drive's one belt cannot meet: one band rejection, and
  // nothing else counted.
  ordered strictLumeth = readOrderedExample("existing_lumeth.json");
  strictLumeth["strict"] = true;
  strictLumeth["drive"]["syncServiceFactor"] = 4.0;
  strictLumeth["drive"]["power"] = 0.5;
  cases.push_back({"existing_lumeth_strict", strictLumeth});
  cases.push_back({"new_design", readOrderedExample("new_design.json")});
  cases.push_back({"grid_small_power", gridRequest(0.75, 2900, 1450, 400)});
  cases.push_back({"grid_large_ratio", gridRequest(22, 1450, 290, 1200)});
  cases.push_back({"grid_slow_motor", gridRequest(45, 960, 640, 1600)});
  const std::size_t accelerated = cases.size();
  for (std::size_t i = 0; i < accelerated; ++i) {
    GoldenCase plain = cases[i];
    plain.accelerated = false;
    cases.push_back(std::move(plain));
  }
  return cases;
}

class GoldenRows : public ::testing::TestWithParam<GoldenCase> {};

TEST_P(GoldenRows, RowsEqualTheGoldenFile) {
  const GoldenCase& golden = GetParam();
  const std::string actual = goldenText(calculateOrdered(golden.request, golden.accelerated));
  const fs::path path = fs::path(QV_DRIVE_CALC_GOLDEN_DIR) / (golden.name + ".rows");
  if (repinRequested()) {
    if (!golden.accelerated) return;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << actual;
    ASSERT_TRUE(out.good()) << "cannot write " << path;
    return;
  }
  std::ifstream in(path, std::ios::binary);
  ASSERT_TRUE(in.good()) << "no golden file " << path << " (write it with QV_REPIN=1)";
  const std::string expected{std::istreambuf_iterator<char>(in), {}};
  if (actual == expected) return;
  // Name the first differing line rather than dumping megabytes.
  std::istringstream a(actual);
  std::istringstream e(expected);
  std::string lineA;
  std::string lineE;
  for (int line = 1;; ++line) {
    const bool moreA = static_cast<bool>(std::getline(a, lineA));
    const bool moreE = static_cast<bool>(std::getline(e, lineE));
    if (!moreA && !moreE) break;
    if (moreA != moreE || lineA != lineE) {
      FAIL() << golden.name << ": line " << line
             << " differs\n  golden: " << (moreE ? lineE : "<end>")
             << "\n  now:    " << (moreA ? lineA : "<end>");
    }
  }
}

INSTANTIATE_TEST_SUITE_P(ExamplesAndGrid, GoldenRows, ::testing::ValuesIn(goldenCases()),
                         [](const ::testing::TestParamInfo<GoldenCase>& info) {
                           return info.param.name + (info.param.accelerated ? "" : "_plain");
                         });

}  // namespace
}  // namespace quorvane
