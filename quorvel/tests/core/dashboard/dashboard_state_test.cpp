#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QTimeZone>
#include <limits>

#include "core/event_loop_wait.h"
#include "core/store_test_support.h"
#include "quorvel/belt_results/repos/belt_result_calculator.h"
#include "quorvel/dashboard/models/drive_history_item.h"
#include "quorvel/dashboard/state/design_road_actions.h"
#include "quorvel/dashboard/state/recent_projects.h"
#include "quorvel/drive_history/repos/database.h"
#include "quorvel/shared/format_date.h"
#include "support/belt_session.h"

namespace quorvel {
namespace {

using quorvel::testing::waitUntil;
using quorvel_test::await;
using quorvel_test::sampleEntity;

std::shared_ptr<DriveHistoryEntity> recordAt(const std::string& id, std::int64_t modified,
                                             const std::string& status = "synced") {
  auto r = sampleEntity(id);
  r->lastModificationDate = modified;
  r->syncStatus = status;
  r->isSynced = status == "synced";
  return r;
}

TEST(DriveHistoryListItem, TextsAndCountdownNumbers) {
  EXPECT_EQ(getSolutionType("NEW_DRIVE_DESIGN"), "New Drive Design");
  EXPECT_EQ(getSolutionType(""), "Existing Drive Design");
  EXPECT_EQ(getSolutionType("new_drive_design"), "Existing Drive Design");
  EXPECT_EQ(getDriveType("TWO_PULLEY"), "Two Pulley");
  EXPECT_EQ(getDriveType("MULTI_PULLEY"), "Multi Pulley");
  EXPECT_EQ(getDriveType(""), "Multi Pulley");

  std::vector<std::shared_ptr<DriveHistoryEntity>> records;
  for (int i = 0; i < 10; ++i) records.push_back(recordAt("r" + std::to_string(i), 1000 - i));
  const auto items = driveHistoryListItems(records);
  ASSERT_EQ(items.size(), 10u);
  EXPECT_EQ(items.front().serialNumber, "10");
  EXPECT_EQ(items.back().serialNumber, "1");
}

TEST(DriveHistoryListItem, DatesAreWrittenAsEverywhereElse) {
  const std::int64_t seconds =
      QDateTime(QDate(2026, 12, 16), QTime(12, 0), Qt::LocalTime).toSecsSinceEpoch();
  EXPECT_EQ(formattedDateOfSeconds(seconds), "16/12/2026");
  EXPECT_EQ(formattedDateOfSeconds(seconds), formatRecordDateOfSeconds(seconds));
}

// A time no calendar of four-digit years holds (a record dated by a broken clock) is shown as
// unknown, in the dashboard and the history alike, never as what an overflow makes of it.
TEST(DriveHistoryListItem, DatesOutsideTheCalendarShowAsUnknown) {
  const std::int64_t unknown[] = {10000000000000000LL,
                                  -10000000000000000LL,
                                  std::numeric_limits<std::int64_t>::max(),
                                  std::numeric_limits<std::int64_t>::min(),
                                  253402300799LL + 1,
                                  -62135596800LL - 1};
  for (const std::int64_t seconds : unknown) {
    SCOPED_TRACE(seconds);
    EXPECT_EQ(formattedDateOfSeconds(seconds), "Unknown");
    EXPECT_EQ(formatRecordDateOfSeconds(seconds), "Unknown");
  }
  const std::int64_t shown =
      QDateTime(QDate(9998, 6, 1), QTime(12, 0), Qt::LocalTime).toSecsSinceEpoch();
  EXPECT_EQ(formattedDateOfSeconds(shown), "01/06/9998");
}

// A record that came without a date holds 0 there: the date is not known, whatever the time
// zone makes of the epoch.
TEST(DriveHistoryListItem, AMissingDateShowsAsUnknown) {
  auto record = recordAt("no-date", 1760000000);
  record->dateOfCreation = 0;
  const auto items = driveHistoryListItems({record});
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].dateOfCreation, "Unknown");
  EXPECT_NE(items[0].lastModified, "Unknown");
  EXPECT_EQ(formatRecordDateOfSeconds(0), "Unknown");
  EXPECT_NE(formatRecordDateOfSeconds(1), "Unknown") << "only the missing date";
}

TEST(DriveHistoryListItem, DatesAreLocal) {
  // 2026-03-01 23:30 UTC is already the 2nd where the clock is ahead of UTC.
  const std::int64_t seconds =
      QDateTime(QDate(2026, 3, 1), QTime(23, 30), Qt::UTC).toSecsSinceEpoch();
  const QByteArray savedTz = qgetenv("TZ");
  qputenv("TZ", "Asia/Tokyo");
  tzset();
  EXPECT_EQ(formattedDateOfSeconds(seconds), "02/03/2026");
  qputenv("TZ", "UTC");
  tzset();
  EXPECT_EQ(formattedDateOfSeconds(seconds), "01/03/2026");
  if (savedTz.isEmpty()) {
    qunsetenv("TZ");
  } else {
    qputenv("TZ", savedTz);
  }
  tzset();
}

class DesignRoadActionsTest : public ::testing::Test {
 protected:
  class NoHistory : public BeltHistorySource {
   public:
    QCoro::Task<std::shared_ptr<DriveHistoryEntity>> getHistoryItem(std::string) override {
      co_return std::shared_ptr<DriveHistoryEntity>{};
    }
  };
  void pickTalvyn() {
    std::shared_ptr<BeltItem> talvyn;
    for (const auto& g : bloc.model().synchronousBeltList)
      for (const auto& item : g.beltItems)
        if (item->beltDriveType == testing::section("stNaTalvyn8M")) talvyn = item;
    bloc.add(BeltSelectionToggleEvent{talvyn, true});  // replaces the model walked above
  }

  std::shared_ptr<BeltLibrary> data = testing::sampleBeltData();
  QuorvaneBeltDataSdkProvider provider{data};
  ProviderResultCalculator calculator{provider};
  NoHistory history;
  BeltResultCubit results{calculator};
  BeltTypeSelectionBloc bloc{history, provider};
  DriveDesignCubit design{provider};
  ServiceFactorCubit serviceFactor{provider};
  DesignRoadActions actions{results, bloc, design, serviceFactor};
};

// The reset matrix: mode before, saved project loaded, target mode -> reset, and what remains.
TEST_F(DesignRoadActionsTest, ResetOnlyOnModeChangeOrLoadedProject) {
  struct Case {
    const char* name;
    bool existingBefore;
    bool projectLoaded;
    bool target;
    bool reset;
  };
  const std::vector<Case> cases = {
      {"new twice", false, false, false, false},
      {"existing twice", true, false, true, false},
      {"new to existing", false, false, true, true},
      {"existing to new", true, false, false, true},
      {"project loaded, same mode", false, true, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    bloc.model().isExistingDriveDesign = c.existingBefore;
    bloc.add(ClearBeltSelectionEvent{});
    if (c.projectLoaded) {
      auto record = sampleEntity("p");
      record->solutionType = c.existingBefore ? "EXISTING_DRIVE_DESIGN" : "NEW_DRIVE_DESIGN";
      bloc.add(SetHistoryDataEvent{record});
    }
    pickTalvyn();
    serviceFactor.selectOperatingCondition(OperatingCondition::continuous);
    results.changeBeltResultSelection("3");
    ASSERT_TRUE(bloc.model().selectedBeltList.any());

    EXPECT_EQ(actions.startDriveDesign(c.target), c.reset);
    EXPECT_EQ(bloc.model().isExistingDriveDesign, c.target);
    EXPECT_FALSE(results.state().selectedResultId.has_value());  // results always cleared
    EXPECT_EQ(bloc.model().selectedBeltList.any(), !c.reset);
    EXPECT_EQ(serviceFactor.state().operatingCondition == OperatingCondition::continuous, !c.reset);
    EXPECT_EQ(bloc.model().historyEntity, nullptr);
    // The lists fit the new mode: Morvath only for existing drives.
    EXPECT_EQ(bloc.model().filteredSynchronousBeltList.size(), c.target ? 6u : 5u);
  }
}

TEST_F(DesignRoadActionsTest, OpeningAProjectClearsResultsAndHandsItToTheSelection) {
  results.changeBeltResultSelection("1");
  auto record = sampleEntity("p9");
  record->solutionType = "EXISTING_DRIVE_DESIGN";
  actions.openSavedProject(record);
  EXPECT_FALSE(results.state().selectedResultId.has_value());
  EXPECT_EQ(bloc.model().historyEntity, record);
  EXPECT_TRUE(bloc.model().isExistingDriveDesign);
}

class RecentProjectsTest : public ::testing::Test {
 protected:
  RecentProjectsTest() {
    database = std::make_unique<object_store::Database>(folder.path().toStdString());
    Database::registerAdapters(*database);
    repo = std::make_unique<DriveHistoryRepo>("", "", *database, secureStore);
    repo->initializeRepo("u1", quorvel_test::urlSafeKeyText('k'));
  }
  bool loaded() {
    return waitUntil([&] { return !projects.state().isLoading; });
  }
  std::vector<std::string> ids() {
    std::vector<std::string> out;
    for (const auto& r : projects.state().recentHistoryList) out.push_back(r->historyId);
    return out;
  }

  QTemporaryDir folder;
  quorvel_test::FakeStore secureStore;
  std::unique_ptr<object_store::Database> database;
  std::unique_ptr<DriveHistoryRepo> repo;
  RecentProjects projects;
};

TEST_F(RecentProjectsTest, WithoutAStoreNothingIsListedOrFound) {
  projects.loadNonDeletedRecords();
  EXPECT_TRUE(projects.state().recentHistoryList.empty());
  EXPECT_EQ(await(projects.getHistoryItem("x")), nullptr);
  EXPECT_FALSE(await(projects.updateRecord(sampleEntity("x"))));
}

TEST_F(RecentProjectsTest, TenNewestNotDeletedThenUpdateAndDeleteWriteThrough) {
  for (int i = 0; i < 12; ++i)
    await(repo->saveDriveHistory(recordAt("r" + std::to_string(i), 100 + i)));
  await(repo->saveDriveHistory(recordAt("gone", 999, "deleted")));
  await(repo->saveDriveHistory(recordAt("local", 50, "created")));
  projects.attachRepo(repo.get());
  ASSERT_TRUE(loaded());
  EXPECT_EQ(ids(), (std::vector<std::string>{"r11", "r10", "r9", "r8", "r7", "r6", "r5", "r4", "r3",
                                             "r2"}));
  EXPECT_FALSE(projects.state().shouldShowEmptyPlaceHolder);

  // Update: a synced record becomes modified, newest, unsynced.
  auto r2 = projects.state().recentHistoryList.back();
  r2->name = "Renamed";
  EXPECT_TRUE(await(projects.updateRecord(r2)));
  EXPECT_EQ(ids().front(), "r2");
  auto stored = await(repo->getDriveHistory("r2"));
  EXPECT_EQ(stored->name, "Renamed");
  EXPECT_EQ(stored->syncStatus, "modified");
  EXPECT_FALSE(stored->isSynced);

  // Delete: a synced record is kept as deleted for the next sync; a never-sent one goes.
  EXPECT_TRUE(await(projects.deleteRecord(await(repo->getDriveHistory("r11")))));
  EXPECT_EQ(await(repo->getDriveHistory("r11"))->syncStatus, "deleted");
  EXPECT_TRUE(await(projects.deleteRecord(await(repo->getDriveHistory("local")))));
  EXPECT_EQ(await(repo->getDriveHistory("local")), nullptr);
  const auto now = ids();
  EXPECT_EQ(std::count(now.begin(), now.end(), "r11"), 0);

  // The selection's look-up reads the same store.
  EXPECT_EQ(await(projects.getHistoryItem("r5"))->historyId, "r5");
  EXPECT_EQ(await(projects.getHistoryItem("nope")), nullptr);
}

// A store that cannot be read at all is said, never shown as an empty history: a damaged file
// points to its recovery, another key only says so.
TEST_F(RecentProjectsTest, AStoreThatCannotBeReadIsSaidNotShownEmpty) {
  for (int i = 0; i < 40; ++i) {
    await(repo->saveDriveHistory(recordAt("r" + std::to_string(i), 100 + i)));
  }
  repo->closeRepo();
  ASSERT_TRUE(quorvel_test::damageTablePageOf(database->boxPath("drive_history_u1"), "r20"));
  repo->initializeRepo("u1", quorvel_test::urlSafeKeyText('k'));
  projects.attachRepo(repo.get());
  ASSERT_TRUE(loaded());
  EXPECT_TRUE(projects.state().recentHistoryList.empty());
  EXPECT_FALSE(projects.state().shouldShowEmptyPlaceHolder);
  EXPECT_NE(projects.state().storeError.find("is damaged"), std::string::npos)
      << projects.state().storeError;
  EXPECT_TRUE(projects.state().storeRecoverable);

  // Recovered: the list is back (the damaged page's projects come from the service later).
  EXPECT_GT(await(repo->recoverDamagedBox()), 30u);
  projects.loadNonDeletedRecords();
  ASSERT_TRUE(loaded());
  EXPECT_TRUE(projects.state().storeError.empty());
  EXPECT_FALSE(projects.state().storeRecoverable);
  EXPECT_EQ(projects.state().recentHistoryList.size(), 10u);

  repo->closeRepo();
  repo->initializeRepo("u1", quorvel_test::urlSafeKeyText('x'));
  projects.loadNonDeletedRecords();
  ASSERT_TRUE(loaded());
  EXPECT_NE(projects.state().storeError.find("cannot be opened"), std::string::npos)
      << projects.state().storeError;
  EXPECT_FALSE(projects.state().storeRecoverable);
}

TEST_F(RecentProjectsTest, EmptyStoreShowsThePlaceholderAndOfflineFlagIsKept) {
  projects.setOffline(true);
  projects.attachRepo(repo.get());
  ASSERT_TRUE(loaded());
  EXPECT_TRUE(projects.state().shouldShowEmptyPlaceHolder);
  EXPECT_TRUE(projects.state().shouldShowOfflineBanner);
}

}  // namespace
}  // namespace quorvel
