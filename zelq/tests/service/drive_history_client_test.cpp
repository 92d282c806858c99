// The drive-history client against the emulator over pinned-root HTTPS, with a user signed in
// through the identity SDK so that the store holds a real access token.
#include <gtest/gtest.h>

#include <set>

#include "support/emulator_fixture.h"
#include "vyrd/errors/errors.h"  // the identity SDK's transport errors
#include "zelq/errors.h"
#include "zelq/zelq.h"

namespace zelq {
namespace {

class DriveHistoryClientTest : public vyrd::testing::EmulatorTest {
 protected:
  void SetUp() override {
    registerUser("ann@example.com");
    signIn("ann@example.com");
    std::string base = emulator.driveHistoryUrl();
    base.pop_back();
    zelq = std::make_unique<ZELQ>(
        store, Configuration{vyrd::testing::kAppClientId, base,
                             vyrd::testing::readFile(qv_testing::EmulatorProcess::rootPemPath())});
  }

  DriveHistoryCreateRequest request(const std::string& name) {
    DriveHistoryCreateRequest r;
    r.name = name;
    r.description = "kept locally";
    r.driveType = "TWO_PULLEY";
    r.solutionType = "NEW_DRIVE_DESIGN";
    r.selectedBelt = {101};
    r.energySavingsInput = {40.0, 50.0, 0.12};
    r.driveDesignInputs = Json{{"DriveType", "TWO_PULLEY"}, {"Load", "800.0"}};
    return r;
  }

  DriveHistoryManager& manager() { return zelq->driveHistoryManager(); }
  std::unique_ptr<ZELQ> zelq;
};

TEST_F(DriveHistoryClientTest, CreateReadUpdateDeleteRoundTrip) {
  EXPECT_EQ(&manager(), &zelq->driveHistoryManager());
  auto created = manager().saveDriveDesignProject(request("Fan & pump"));
  ASSERT_TRUE(created.historyId);

  auto read = manager().fetchDriveHistory(*created.historyId);
  EXPECT_EQ(read.name, "Fan & pump");
  EXPECT_FALSE(read.description);  // never sent
  EXPECT_EQ(read.selectedBelt, (std::vector<std::int64_t>{101}));
  EXPECT_EQ(read.energySavingsInput.energyCost, 0.12);
  EXPECT_EQ(read.driveDesignInputs->dump(), R"({"DriveType":"TWO_PULLEY","Load":"800.0"})");

  DriveHistoryUpdateRequest update;
  update.name = "Renamed";
  update.driveType = "TWO_PULLEY";
  update.solutionType = "EXISTING_DRIVE_DESIGN";
  update.selectedBelt = {102, 103};
  update.driveDesignInputs = Json{{"Load", "1.5"}};
  manager().updateDriveDesignProject(update, *created.historyId);
  read = manager().fetchDriveHistory(*created.historyId);
  EXPECT_EQ(read.name, "Renamed");
  EXPECT_EQ(read.solutionType, "EXISTING_DRIVE_DESIGN");
  EXPECT_FALSE(read.energySavingsInput.hoursPerWeek);

  manager().deleteDriveDesignProject(*created.historyId);
  DriveHistoryListRequest all;
  all.filter = {{"deleted", "true:false"}};
  auto page = manager().list(all);
  ASSERT_EQ(page.data.size(), 1u);
  EXPECT_EQ(page.data[0].isDeleted, true);
  EXPECT_EQ(page.pagination.next, "");
}

TEST_F(DriveHistoryClientTest, ListPagesThroughNextWithoutLossOrRepeat) {
  std::set<std::string> ids;
  for (int i = 0; i < 7; ++i) ids.insert(*manager().saveDriveDesignProject(request("p")).historyId);
  DriveHistoryListRequest page;
  page.limit = 3;
  std::set<std::string> seen;
  int pages = 0;
  for (;;) {
    auto answer = manager().list(page);
    ++pages;
    for (const auto& r : answer.data) EXPECT_TRUE(seen.insert(*r.historyId).second);
    if (answer.pagination.next.empty()) break;
    page.offset = answer.pagination.next;
    ASSERT_LT(pages, 10);
  }
  EXPECT_EQ(pages, 3);
  EXPECT_EQ(seen, ids);
}

TEST_F(DriveHistoryClientTest, RefusalsBeforeSending) {
  auto bad = request("   ");
  EXPECT_THROW(manager().saveDriveDesignProject(bad), InvalidRequestException);
  store->add("access_token", "");
  try {
    manager().list({});
    ADD_FAILURE();
  } catch (const UnauthorizedException& e) {
    EXPECT_EQ(e.thrower(), "DriveHistoryManager");
    EXPECT_EQ(e.message(), "Logout requires being authenticated.");
  }
  store->del("access_token");
  EXPECT_THROW(manager().list({}), std::runtime_error);
}

TEST_F(DriveHistoryClientTest, ServiceRefusalsBecomeHttpRequestErrors) {
  try {
    manager().fetchDriveHistory("no such/id");
    ADD_FAILURE();
  } catch (const HttpRequestError& e) {
    EXPECT_EQ(e.statusCode, 404);
    EXPECT_EQ(e.method, "GET");
    EXPECT_EQ(e.thrower, "HTTP");
    EXPECT_NE(e.url.find("/drive-history/no%20such%2Fid"), std::string::npos);
  }
  store->add("access_token", "not-a-token");
  try {
    manager().list({});
    ADD_FAILURE();
  } catch (const HttpRequestError& e) {
    EXPECT_EQ(e.statusCode, 401);
  }
}

TEST_F(DriveHistoryClientTest, UnpinnedServerIsRefused) {
  qv_testing::EmulatorProcess unpinned({"", true, {}});
  std::string base = unpinned.driveHistoryUrl();
  base.pop_back();
  ZELQ other(store,
             Configuration{vyrd::testing::kAppClientId, base,
                           vyrd::testing::readFile(qv_testing::EmulatorProcess::rootPemPath())});
  EXPECT_THROW(other.driveHistoryManager().list({}), vyrd::HttpTransportError);
}

}  // namespace
}  // namespace zelq
