// The main frame's link to the drive history, over a whole application state whose services are
// the emulator's: the user's store opened from the profile map, loaded and synchronised; pending
// records and the offline banner reaching the dashboard's list; a lost session reaching the
// frame; and the sign-out reset.
#include "quorvel/app/state/drive_history_link.h"

#include <gtest/gtest.h>

#include <QObject>
#include <QTemporaryDir>
#include <QThreadPool>
#include <set>

#include "../event_loop_wait.h"
#include "../store_test_support.h"
#include "quorvel/app/state/app_state.h"
#include "quorvel/drive_history/repos/database.h"
#include "quorvel/drive_history/repos/drive_history_repo.h"
#include "quorvel/drive_history/state/drive_history_cubit.h"
#include "support/emulator_fixture.h"

namespace quorvel {
namespace {

using quorvel_test::await;
using testing::waitUntil;

constexpr const char* kLinkEmail = "link@example.com";
const std::string kLinkUserId = "user-link";
const std::string kLinkBoxKey = quorvel_test::urlSafeKeyText('l');

std::set<std::string> namesOf(const std::vector<std::shared_ptr<DriveHistoryEntity>>& records) {
  std::set<std::string> names;
  for (const auto& r : records) names.insert(r->name);
  return names;
}

class DriveHistoryLinkTest : public vyrd::testing::EmulatorTest {
 protected:
  void SetUp() override {
    registerUser(kLinkEmail);
    signIn(kLinkEmail);
    const std::string root = vyrd::testing::readFile(qv_testing::EmulatorProcess::rootPemPath());
    std::string base = emulator.driveHistoryUrl();
    base.pop_back();  // the SDK's base has no trailing slash
    auto zelq = std::make_unique<zelq::ZELQ>(
        store, zelq::Configuration{vyrd::testing::kAppClientId, base, root});
    app = std::make_unique<AppState>(std::move(vyrd), std::move(zelq), BeltDataFacade::create(""));
    app->init();
    Database::registerAdapters(database);
  }
  void TearDown() override {
    if (app && app->hasDriveHistory()) {
      waitUntil([&] { return !app->driveHistoryCubit().isSyncing(); }, 60000);
    }
    // Work still on the pool (a box being opened, a write) uses the state and the database; what
    // its completion starts in turn is waited for too.
    for (int round = 0; round < 3; ++round) {
      waitUntil([] { return QThreadPool::globalInstance()->activeThreadCount() == 0; }, 60000);
      testing::drainEvents();
    }
  }

  void withStore() {
    app->initDriveHistory([this]() -> object_store::Database& { return database; });
  }
  DriveHistoryLink& link() { return app->historyLink(); }
  DriveHistoryCubit& history() { return app->driveHistoryCubit(); }
  const nlohmann::json profile = {
      {"userId", kLinkUserId}, {"uniqueKey", kLinkBoxKey}, {"dimension", "Millimetre"}};

  // A project another machine of the account saved at the service.
  void saveAtTheService(const std::string& name) {
    auto record = quorvel_test::sampleEntity("");
    record->name = name;
    const auto created = app->driveHistoryProvider().saveDriveDesignRecord(*record);
    ASSERT_TRUE(created.historyId.has_value());
  }
  std::set<std::string> namesAtTheService() {
    std::vector<std::shared_ptr<DriveHistoryEntity>> list;
    app->driveHistoryProvider().getHistoryList(list, 0);
    return namesOf(list);
  }
  std::set<std::string> dashboardNames() {
    return namesOf(app->recentProjects().state().recentHistoryList);
  }

  QTemporaryDir folder;
  object_store::Database database{folder.path().toStdString()};
  std::unique_ptr<AppState> app;
};

TEST_F(DriveHistoryLinkTest, WithoutAStoreEveryStepIsSkipped) {
  EXPECT_FALSE(link().isRepoInitialized());
  EXPECT_FALSE(link().isSyncing());
  await(link().openAndSync(profile));
  EXPECT_FALSE(link().isRepoInitialized());
  EXPECT_FALSE(await(link().hasUnSyncedRecords()));
  link().toggleBannerVisibilityStatus(true);
  int expired = 0;
  QObject context;
  link().listenTokenExpired(&context, [&] { ++expired; });
  link().clear();
  EXPECT_FALSE(app->hasDriveHistory());
  EXPECT_EQ(expired, 0);
}

TEST_F(DriveHistoryLinkTest, AProfileWithoutUsableIdsOpensNoStore) {
  withStore();
  for (const nlohmann::json& map :
       {nlohmann::json::object(), nlohmann::json{{"userId", 7}, {"uniqueKey", kLinkBoxKey}},
        nlohmann::json{{"userId", kLinkUserId}}}) {
    SCOPED_TRACE(map.dump());
    await(link().openAndSync(map));
    EXPECT_FALSE(link().isRepoInitialized());
    EXPECT_FALSE(link().isSyncing());
    EXPECT_FALSE(await(link().hasUnSyncedRecords()));
  }
  EXPECT_FALSE(database.isBoxOpen(DriveHistoryRepo::kBoxPrefix + kLinkUserId));
  EXPECT_TRUE(namesAtTheService().empty());
}

TEST_F(DriveHistoryLinkTest, OpenAndSyncOpensTheUsersStoreLoadsItAndSynchronises) {
  withStore();
  saveAtTheService("Saved on the other machine");
  {
    // A project saved on this computer while offline, before this run.
    DriveHistoryRepo earlier("", "", database, *store);
    earlier.initializeRepo(kLinkUserId, kLinkBoxKey);
    auto record = quorvel_test::sampleEntity("");
    record->name = "Saved here offline";
    await(earlier.saveNewRecord(std::nullopt, record));
    await(earlier._closeTable());
  }

  await(link().openAndSync(profile));
  EXPECT_TRUE(link().isRepoInitialized());
  EXPECT_FALSE(link().isSyncing());
  EXPECT_TRUE(database.isBoxOpen(DriveHistoryRepo::kBoxPrefix + kLinkUserId));
  const std::set<std::string> both = {"Saved on the other machine", "Saved here offline"};
  EXPECT_EQ(namesOf(history().state().historyList), both);
  EXPECT_FALSE(history().state().isLoading);
  // Pushed and pulled: nothing waits, the service has both, the time stamp moved on.
  EXPECT_EQ(namesAtTheService(), both);
  EXPECT_FALSE(await(link().hasUnSyncedRecords()));
  const auto stamp = store->get(DriveHistoryRepo::kLastSyncTimestampKey);
  ASSERT_TRUE(stamp.has_value());
  EXPECT_GT(std::stoll(*stamp), 0);
  // The profile map is kept for the next offline start.
  ASSERT_TRUE(waitUntil([&] { return store->get(kProfileMapKey).has_value(); }));
  EXPECT_EQ(nlohmann::json::parse(*store->get(kProfileMapKey)), profile);
  // The dashboard reads the same store.
  ASSERT_TRUE(waitUntil([&] { return dashboardNames() == both; }));
  // A second open for the same user keeps the store it has.
  auto box = app->driveHistoryRepo().box();
  await(link().openAndSync(profile));
  EXPECT_EQ(app->driveHistoryRepo().box(), box);
}

TEST_F(DriveHistoryLinkTest, PendingRecordsAndTheBannerReachTheDashboardUntilSignOut) {
  withStore();
  await(link().initializeRepo(profile));
  ASSERT_TRUE(link().isRepoInitialized());
  EXPECT_FALSE(await(link().hasUnSyncedRecords()));

  auto record = quorvel_test::sampleEntity("");
  record->name = "Pending";
  await(app->driveHistoryRepo().saveNewRecord(std::nullopt, record));
  EXPECT_TRUE(await(link().hasUnSyncedRecords()));
  await(link().loadNonDeletedRecords());
  EXPECT_EQ(namesOf(history().state().historyList), std::set<std::string>{"Pending"});
  ASSERT_TRUE(waitUntil([&] { return dashboardNames() == std::set<std::string>{"Pending"}; }));

  link().toggleBannerVisibilityStatus(true);
  EXPECT_TRUE(history().state().shouldShowOfflineBanner);
  ASSERT_TRUE(waitUntil([&] { return app->recentProjects().state().shouldShowOfflineBanner; }));

  // Sign-out: the next user sees neither these records nor the banner.
  link().clear();
  testing::drainEvents();
  EXPECT_TRUE(history().state().historyList.empty());
  EXPECT_FALSE(history().state().shouldShowOfflineBanner);
  EXPECT_TRUE(dashboardNames().empty());
  EXPECT_FALSE(app->recentProjects().state().shouldShowOfflineBanner);
  // The store is closed until the next profile opens one; the records themselves stay on this
  // computer for the same user.
  EXPECT_FALSE(link().isRepoInitialized());
  await(link().initializeRepo(profile));
  EXPECT_EQ(namesOf(await(app->driveHistoryRepo().getAllDriveHistories())),
            std::set<std::string>{"Pending"});
}

TEST_F(DriveHistoryLinkTest, ALostSessionDuringASynchronisationReachesTheFrameWhileItLives) {
  withStore();
  await(link().initializeRepo(profile));
  int expired = 0;
  auto frame = std::make_unique<QObject>();
  link().listenTokenExpired(frame.get(), [&] { ++expired; });

  emulator.setFaults({{"unauthorizedOnCall", 1}, {"pathContains", "drive-history"}});
  EXPECT_FALSE(await(history().syncWithServer()));
  EXPECT_TRUE(history().state().isTokenExpired);
  EXPECT_GE(expired, 1);

  // A frame that is gone hears nothing more.
  const int before = expired;
  frame.reset();
  emulator.setFaults({{"unauthorizedOnCall", 1}, {"pathContains", "drive-history"}});
  EXPECT_FALSE(await(history().syncWithServer()));
  EXPECT_EQ(expired, before);
}

}  // namespace
}  // namespace quorvel
