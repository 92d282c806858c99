// The product lines of one calculation run side by side on a few threads; the response (rows in
// list order, the rejection counters and the report) is byte for byte that of one thread, for
// every example request.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "drive_calc/drive_calc.h"
#include "quorvane_belt_data/calculation/result_table_generator.h"
#include "quorvane_belt_data/calculation/run_context.h"
#include "support/test_assets.h"

namespace quorvane {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// One context for every run of this file, as one application's runs share theirs: the runs on
// several threads also read the figures the one-thread runs kept.
RunContext& parallelContext() {
  static RunContext context;
  return context;
}

std::string respond(const json& request, unsigned threads) {
  parallelContext().setThreads(threads);
  std::istringstream in(request.dump());
  std::ostringstream out;
  std::ostringstream err;
  const int status =
      drive_calc::run(in, out, err, parallelContext(), drive_calc::Catalogues::alreadyLoaded);
  EXPECT_EQ(status, 0) << err.str();
  return out.str();
}

class ParallelLines : public ::testing::Test {
 protected:
  void SetUp() override { test_support::loadSampleCatalogues(); }
};

TEST_F(ParallelLines, ExampleResponsesEqualTheOneThreadRun) {
  int examples = 0;
  for (const auto& entry : fs::directory_iterator(QV_EXAMPLES_DIR)) {
    if (entry.path().extension() != ".json") continue;
    ++examples;
    std::ifstream file(entry.path());
    json request = json::parse(file);
    request["assets"] = test_support::sampleAssetDir().string();
    const std::string serial = respond(request, 1);
    const json parsed = json::parse(serial);
    ASSERT_FALSE(parsed["rows"].empty()) << entry.path().filename();
    for (unsigned threads : {2u, 4u, 8u}) {
      EXPECT_EQ(respond(request, threads), serial) << entry.path().filename() << ", " << threads;
    }
  }
  EXPECT_GE(examples, 9);
}

// The run's counts come back with its rows as one value, and the process-wide counters hold the
// same numbers afterwards, however many threads counted them.
TEST_F(ParallelLines, RunCountsAreTheSumOfTheLinesAndArePublished) {
  std::ifstream file(fs::path(QV_EXAMPLES_DIR) / "new_design.json");
  json request = json::parse(file);
  request["assets"] = test_support::sampleAssetDir().string();
  const json serial = json::parse(respond(request, 1));
  const json pooled = json::parse(respond(request, 4));
  EXPECT_EQ(pooled["counters"], serial["counters"]);
  EXPECT_GT(serial["counters"]["totalRejectedCount"].get<int>(), 1000);
  EXPECT_EQ(serial["counters"]["totalRejectedCount"].get<int>(), totalRejectedCount);
  int reasons = 0;
  for (const auto& [name, value] : serial["counters"].items()) {
    if (name != "totalRejectedCount" && name != "bothBushingsCount") reasons += value.get<int>();
  }
  EXPECT_EQ(reasons, totalRejectedCount);
}

}  // namespace
}  // namespace quorvane
