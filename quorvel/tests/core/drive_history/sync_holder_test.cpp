// The history holder over a synchronising service: its lists and failure states, the box it opens
// from the profile and lets go at sign-out, edits made while a record is on its way, and records
// rebuilt from the design screens.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "core/drive_history/drive_history_sync_fixture.h"
#include "quorvel/drive_design/state/drive_design_state.h"
#include "quorvel/drive_design/state/saved_project_update.h"
#include "quorvel/drive_history/state/drive_history_cubit.h"
#include "quorvel/service_factor/state/service_factor_state.h"

namespace quorvel {
namespace {

using quorvel_test::await;
using quorvel_test::DriveHistorySyncTest;
using quorvel_test::HeldProvider;
using quorvel_test::kBoxKey;
using quorvel_test::Records;

// Runs a DriveHistoryCubit over a machine's service and store, and compares what its state shows
// with the records in that machine's box and, for edits in flight, with what the service lists.
// Machine a can save from the start, while b has no open box until a profile is given to
// initializeRepo. An update through the cubit stores the record and then starts a synchronisation
// in the background, so the tests wait for isSyncing() to fall before they change the faults or
// end. Work whose task is at hand is awaited, and the rest is polled with waitUntil.
TEST_F(DriveHistorySyncTest, CubitListsAndFailureStates) {
  DriveHistoryCubit cubit(*a->service, *a->store);
  await(cubit.loadNonDeletedRecords());
  EXPECT_TRUE(cubit.state().historyList.empty());
  EXPECT_TRUE(cubit.state().shouldShowEmptyPlaceHolder);
  EXPECT_FALSE(cubit.state().isLoading);

  for (int i = 0; i < 11; ++i) {
    auto r = a->saveOffline("R" + std::to_string(i));
    r->lastModificationDate = 1700000000 + i;
    await(a->repo->updateDriveHistory(r));
  }
  auto edited = a->byName("R0");
  edited->name = "R0 edited";
  ASSERT_TRUE(await(cubit.updateRecord(edited)).ok());
  // Read before the wait below, during which the synchronisation started by the update can still
  // change the status.
  EXPECT_EQ(edited->syncStatus, "created") << "a record never sent stays created";
  ASSERT_TRUE(quorvel::testing::waitUntil([&] { return !cubit.isSyncing(); }));

  // A service failure reloads the local lists and is no lost session.
  auto r = a->saveOffline("Late");
  // Older than the other records although saved last, so its place at the end of the list shows an
  // order by modification date and not by insertion.
  r->lastModificationDate = 1600000000;
  await(a->repo->updateDriveHistory(r));
  // Errors for up to a hundred calls, so that a repeated request does not get through either.
  emulator.setFaults({{"serverErrorStatus", 500}, {"serverErrorCount", 100}});
  EXPECT_FALSE(await(cubit.syncWithServer()));
  EXPECT_FALSE(cubit.state().isTokenExpired);
  EXPECT_FALSE(cubit.state().isLoading);
  ASSERT_EQ(cubit.state().historyList.size(), 12u);
  // The recent list stops at ten of the twelve: "R0 edited" leads with its new date, then R10 down
  // to R2 make nine more, which leaves out R1 and "Late".
  ASSERT_EQ(cubit.state().recentHistoryList.size(), 10u);
  EXPECT_EQ(cubit.state().historyList.front()->name, "R0 edited");
  EXPECT_EQ(cubit.state().recentHistoryList.back()->name, "R2");
  EXPECT_EQ(cubit.state().historyList.back()->name, "Late");

  emulator.clearFaults();
  emulator.setFaults({{"unauthorizedOnCall", 1}, {"pathContains", "drive-history"}});
  EXPECT_FALSE(await(cubit.syncWithServer()));
  EXPECT_TRUE(cubit.state().isTokenExpired);
  EXPECT_TRUE(cubit.state().isLoading) << "the sign-out that follows ends the loading";
  cubit.clear();
  EXPECT_FALSE(cubit.state().isTokenExpired);
  EXPECT_TRUE(cubit.state().historyList.empty());
}

TEST_F(DriveHistorySyncTest, CubitInitialisesTheRepositoryFromTheProfile) {
  DriveHistoryCubit cubit(*b->service, *b->store);
  cubit.initializeRepo(nlohmann::json::object());
  EXPECT_FALSE(cubit.isRepoInitialized());
  // A userId that is a number is rejected with an exception, whereas the empty profile above is
  // passed over silently. Neither leaves a repository open.
  EXPECT_THROW(cubit.initializeRepo({{"userId", 7}, {"uniqueKey", kBoxKey}}),
               std::invalid_argument);
  EXPECT_FALSE(cubit.isRepoInitialized());
  const nlohmann::json profile = {{"userId", "user-2"}, {"uniqueKey", kBoxKey}, {"name", "B"}};
  cubit.initializeRepo(profile);
  EXPECT_TRUE(cubit.isRepoInitialized());
  EXPECT_EQ(b->repo->userId(), "user-2");
  // The profile can reach the store after initializeRepo has returned, hence the wait. It is
  // compared as parsed JSON, so the formatting of the text does not matter.
  ASSERT_TRUE(
      quorvel::testing::waitUntil([&] { return b->store->get(kProfileMapKey).has_value(); }));
  EXPECT_EQ(nlohmann::json::parse(*b->store->get(kProfileMapKey)), profile);
}

// After sign-out nothing reaches the signed-out user's box: a save made before the next
// user's profile opens that user's box fails, and changes nobody's projects.
TEST_F(DriveHistorySyncTest, ClearedHistoryLetsGoOfTheSignedOutUsersBox) {
  DriveHistoryCubit cubit(*b->service, *b->store);
  cubit.initializeRepo({{"userId", "first-user"}, {"uniqueKey", kBoxKey}});
  ASSERT_TRUE(cubit.isRepoInitialized());
  auto kept = quorvel_test::sampleEntity("tmp");
  kept->name = "First user's";
  // Without a service response the record is kept locally, which is enough to fill the first
  // user's box.
  await(b->repo->saveNewRecord(std::nullopt, kept));

  cubit.clear();
  EXPECT_FALSE(cubit.isRepoInitialized());
  auto early = quorvel_test::sampleEntity("tmp");
  early->name = "Saved before the profile opened";
  EXPECT_THROW(await(b->repo->saveNewRecord(std::nullopt, early)), DriveHistoryStoreError);
  EXPECT_FALSE(await(cubit.syncWithServer())) << "no store, no synchronisation";

  // Both profiles carry the same uniqueKey, so the userId alone has to keep the two boxes apart.
  cubit.initializeRepo({{"userId", "second-user"}, {"uniqueKey", kBoxKey}});
  EXPECT_TRUE(b->all().empty()) << "the second user starts with an empty box";
  // Going back to the first user shows that the refused save was not kept for later: it turns up
  // neither in the second user's box nor here, where one record remains.
  cubit.initializeRepo({{"userId", "first-user"}, {"uniqueKey", kBoxKey}});
  const auto first = b->all();
  ASSERT_EQ(first.size(), 1u);
  EXPECT_EQ(first[0]->name, "First user's");
}

// An edit that arrives while the record is on its way to the service (its upload or the pull
// that lists it held there) is never lost and never marked synced unsent: the follow-up run
// carries the newer version, whether the edit changed the held record itself or came as a
// fresh object of the same project (the way a reopened design is updated).
TEST_F(DriveHistorySyncTest, AnEditWhileTheRecordIsOnItsWayReachesTheServiceInTheFollowUp) {
  enum class Before { created, modified, synced };
  struct Case {
    const char* label;
    Before before;  // the record's status when its request goes out
    HeldProvider::Call held;
    bool freshObject;
  };
  // A synced record has nothing to upload, so its request in flight is the listing; the other two
  // statuses are caught during their upload.
  const Case cases[] = {
      {"created, upload held, fresh object", Before::created, HeldProvider::Call::upload, true},
      {"created, upload held, in place", Before::created, HeldProvider::Call::upload, false},
      {"modified, upload held, fresh object", Before::modified, HeldProvider::Call::upload, true},
      {"modified, upload held, in place", Before::modified, HeldProvider::Call::upload, false},
      {"synced, listing held, fresh object", Before::synced, HeldProvider::Call::listing, true},
      {"synced, listing held, in place", Before::synced, HeldProvider::Call::listing, false},
  };
  DriveHistoryCubit cubit(*a->service, *a->store);
  auto idle = [&] { return !cubit.isSyncing() && !a->service->isSyncRunning(); };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const std::string original = c.label;
    const std::string edited = original + " edited";
    auto record = a->saveOffline(original);
    if (c.before != Before::created) a->sync();
    // Armed before the run starts, or the request could go out unheld.
    a->provider->arm(c.held);
    // Outlives the branch below, so the run can be left going while the edit is made.
    std::optional<QCoro::Task<bool>> started;
    // An update through the cubit starts a synchronisation itself. The other cases start one
    // directly, which leaves the record's status as the case needs it.
    if (c.before == Before::modified) {
      record->name = original;  // an edit that changes nothing but the status and time
      ASSERT_TRUE(await(cubit.updateRecord(record)).ok());
    } else {
      started.emplace(cubit.syncWithServer());
    }
    ASSERT_TRUE(quorvel::testing::waitUntil([&] { return a->provider->holding(); }));

    // The design is copied because the record refers to it by shared pointer. With a fresh object,
    // the record in the box thus keeps its old speed until updateRecord stores the edit.
    auto design = std::make_shared<NewDriveDesignData>(*record->newDriveDesignData);
    design->driveRSpeed = 1750;
    std::shared_ptr<DriveHistoryEntity> edit = record;
    if (c.freshObject) {
      // What the screen builds from the project it reopened: same id and status, new object.
      edit = std::make_shared<DriveHistoryEntity>(*record);
      ASSERT_FALSE(edit->isInBox());
    }
    edit->name = edited;
    edit->newDriveDesignData = design;
    // The outcome is checked after the release: a failing ASSERT leaves the test at once and would
    // leave the request held.
    const bool stored = await(cubit.updateRecord(edit)).ok();
    a->provider->release();
    ASSERT_TRUE(stored);
    ASSERT_TRUE(quorvel::testing::waitUntil(idle, 60000));

    Records mine;
    // The box still holds the projects of earlier cases, so this case's are picked by name. The
    // old name counts too, so that a leftover original beside the edited record shows up as a
    // second entry.
    for (auto& r : a->all()) {
      if (r->name == original || r->name == edited) mine.push_back(r);
    }
    ASSERT_EQ(mine.size(), 1u) << "one project, nothing doubled";
    EXPECT_EQ(mine[0]->name, edited);
    EXPECT_EQ(mine[0]->newDriveDesignData->driveRSpeed, 1750);
    EXPECT_EQ(mine[0]->syncStatus, "synced");
    Records atService;
    a->provider->getHistoryList(atService, 0);
    int live = 0;
    for (auto& r : atService) {
      // The listing can include deleted records, which do not count as live copies.
      if ((r->name == original || r->name == edited) && !r->isDeleted) {
        ++live;
        EXPECT_EQ(r->name, edited);
        EXPECT_EQ(r->newDriveDesignData->driveRSpeed, 1750);
      }
    }
    EXPECT_EQ(live, 1) << "the service holds the project once, in its newer version";
  }
}

TEST_F(DriveHistorySyncTest, CubitRebuildsARecordFromTheDesignAndFactorStates) {
  DriveHistoryCubit cubit(*a->service, *a->store);
  DriveDesignState design;
  design.fieldToUnitMap =
      FieldUnitMap{.load = PowerUnit::kilowatt,
                   .lengths = {{DriveSpecField::driveShaftSize, LengthUnit::millimetre},
                               {DriveSpecField::centerDistance, LengthUnit::millimetre}}};
  design.centerDistance = 812.5;
  design.serviceFactorVBelt = std::nullopt;
  design.hoursPerWeek = 80;
  design.selectedDriveRShaftSize = "28";
  ServiceFactorState factors;
  factors.operatingCondition = OperatingCondition::continuous;

  auto fresh = a->saveOffline("New one");
  ASSERT_TRUE(await(createUpdatedRecord(cubit, fresh, "Renamed", "notes", design, factors)).ok());
  const auto& n = *fresh->newDriveDesignData;
  EXPECT_EQ(fresh->name, "Renamed");
  EXPECT_EQ(n.centerDistance, 812.5);
  EXPECT_EQ(n.serviceFactorVBelt, 0) << "an unset factor is stored as 0";
  EXPECT_EQ(n.driveRShaftUnit, "MilliMeter");
  // The map names one shaft size, and its unit serves both shafts.
  EXPECT_EQ(n.driveNShaftUnit, "MilliMeter");
  EXPECT_EQ(n.powerLoadUnit, "kW");
  EXPECT_EQ(n.maxDriveWidthUnit, "") << "no unit in the map";
  EXPECT_EQ(n.serviceFactorDriveRId, "") << "no machine selected";
  EXPECT_EQ(n.serviceFactorOperatingCondition,
            operatingConditionName(OperatingCondition::continuous));
  EXPECT_EQ(fresh->energySavingsData->hoursPerWeek, 80);
  EXPECT_TRUE(fresh->selectedBelt->empty());
  EXPECT_EQ(fresh->syncStatus, "created");

  auto existing = a->saveOffline("Old one");
  // With this solution type the rebuilt values are read from existingDriveDesignData, not from
  // newDriveDesignData as above.
  existing->solutionType = "EXISTING_DRIVE_DESIGN";
  design.driveDesignType = DriveDesignType::existingTwoPulleyVBelt;
  // One state field serves both belt kinds. For a V-belt design the "3" is stored as the grooves
  // and the width stays empty.
  design.selectedBeltWidthOrGroove = "3";
  design.adjustableDrive = "DriveN";
  design.driveDirection = "Counter Clockwise";
  factors.selectedVBeltServiceFactor = 1.4;
  ASSERT_TRUE(await(createUpdatedRecord(cubit, existing, "Old", "", design, factors)).ok());
  const auto& e = *existing->existingDriveDesignData;
  EXPECT_TRUE(e.isVBelt);
  EXPECT_EQ(e.beltGrooves, "3");
  EXPECT_EQ(e.beltWidth, "");
  EXPECT_EQ(e.adjustablePulleyIndex, 1);
  EXPECT_FALSE(e.isClockWise);
  EXPECT_EQ(e.serviceFactorVBelt, 1.4);
  EXPECT_EQ(e.distanceOrBeltLengthCalculationType,
            driveSpecTypeText(DriveSpecTypeForCalculation::centerDistance));
  // The optional is set but holds an empty string, as the map has no unit for the diameter.
  EXPECT_EQ(e.driveDiameterUnit, std::optional<std::string>(""));
  // Lets the background run finish before the cubit it belongs to is destroyed.
  ASSERT_TRUE(quorvel::testing::waitUntil([&] { return !cubit.isSyncing(); }));
}

}  // namespace
}  // namespace quorvel
