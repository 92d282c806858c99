// Requests that the service carried out but whose answer was lost, creates that land late, saves
// racing the pull, and deletions racing a create or an edit elsewhere: every project ends up once,
// or gone, everywhere.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

#include "core/drive_history/drive_history_sync_fixture.h"
#include "quorvel/belt_results/repos/belt_result_repo.h"
#include "quorvel/belt_results/state/save_project_cubit.h"
#include "quorvel/drive_history/repos/drive_history_service.h"
#include "quorvel/drive_history/state/drive_history_cubit.h"

namespace quorvel {
namespace {

using quorvel_test::aDesign;
using quorvel_test::await;
using quorvel_test::DriveHistorySyncTest;
using quorvel_test::HeldProvider;
using quorvel_test::liveAt;
using quorvel_test::Machine;
using quorvel_test::Records;

// A project saved or copied online while a synchronisation's pull runs: the service lists it
// already, and the save stores it under the service's id at some moment of the pull. Whenever
// that is, the project ends up stored once, as the synced record the save wrote, and stays so
// after a restart. Before it the service lists a project new to this machine, so that the pull
// has something to walk past first.
TEST_F(DriveHistorySyncTest, AProjectSavedOnlineWhileThePullRunsIsStoredOnce) {
  enum class Lands {
    whileListing,          // the listing is on its way
    beforeThePullGetsTo,   // the pull has read the local records, not yet reached the project
    betweenLookAndAdd,     // the pull found no local copy and is about to add the service's
    bothLookBeforeWrites,  // the save and the pull both look, then both write
    afterThePullAdded,     // the pull added the service's copy before the save stored
  };
  struct Case {
    const char* label;
    Lands lands;
    bool copy;  // a copy of a project (the store clones it) rather than a new save
  };
  const Case cases[] = {
      {"save while listing", Lands::whileListing, false},
      {"copy while listing", Lands::whileListing, true},
      {"save before the pull reaches it", Lands::beforeThePullGetsTo, false},
      {"copy before the pull reaches it", Lands::beforeThePullGetsTo, true},
      {"save between look and add", Lands::betweenLookAndAdd, false},
      {"copy between look and add", Lands::betweenLookAndAdd, true},
      {"save and pull both look first", Lands::bothLookBeforeWrites, false},
      {"copy and pull both look first", Lands::bothLookBeforeWrites, true},
      {"save after the pull added it", Lands::afterThePullAdded, false},
      {"copy after the pull added it", Lands::afterThePullAdded, true},
  };
  int account = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // An account of its own per case: the service lists exactly these two projects.
    const std::string email = "race-" + std::to_string(account++) + "@example.com";
    registerUser(email);
    Machine m(emulator, email);
    const std::string name = c.copy ? "Copy" : "Saved";

    // At the service: the earlier project, then (ten seconds later, so listed after it) the
    // save's create request, answered before the local store happens.
    const std::int64_t t = emulator.now();
    emulator.setClock(t);
    auto earlier = quorvel_test::sampleEntity("tmp");
    earlier->name = "Earlier";
    m.provider->saveDriveDesignRecord(*earlier);
    emulator.setClock(t + 10);
    auto record = quorvel_test::sampleEntity("tmp");
    record->name = c.copy ? "Source" : name;
    auto sent = DriveHistoryRepo::cloneObject(*record);
    sent->name = name;
    const auto response = m.provider->saveDriveDesignRecord(*sent);
    ASSERT_TRUE(response.historyId);
    emulator.resetClock();
    const SaveNewRecordOptions options =
        c.copy ? SaveNewRecordOptions{name, "copied", true} : SaveNewRecordOptions{};
    auto save = [&] { return m.repo->saveNewRecord(response, record, options); };

    // The pull tells on the main thread, as it walks the listing, that it is about to add a
    // project it has no copy of: there the save is made to land.
    bool walking = false;
    bool fired = false;
    std::optional<QCoro::Task<>> saving;
    QObject::connect(m.service.get(), &DriveHistoryService::addingPulledRecord, [&] {
      if (walking && !fired) {
        bool earlierPulled = false;
        for (auto& r : m.repo->box()->values()) earlierPulled |= r->name == "Earlier";
        const bool now =
            c.lands == Lands::beforeThePullGetsTo
                ? !earlierPulled
                : (c.lands == Lands::betweenLookAndAdd || c.lands == Lands::bothLookBeforeWrites) &&
                      earlierPulled;
        if (now) {
          fired = true;
          saving.emplace(save());  // runs on until its write is under way
          if (c.lands != Lands::bothLookBeforeWrites) await(std::move(*saving));
        }
      }
    });

    if (c.lands == Lands::afterThePullAdded) {
      m.sync();
      ASSERT_EQ(m.all().size(), 2u);
      await(save());
    } else {
      m.provider->arm(HeldProvider::Call::listing);
      auto run = m.service->syncWithServer();
      ASSERT_TRUE(quorvel::testing::waitUntil([&] { return m.provider->holding(); }));
      if (c.lands == Lands::whileListing) {
        await(save());
      } else {
        walking = true;
      }
      m.provider->release();
      EXPECT_TRUE(await(std::move(run)));
      if (c.lands != Lands::whileListing) {
        ASSERT_TRUE(fired) << "the pull never got there";
      }
      if (c.lands == Lands::bothLookBeforeWrites) await(std::move(*saving));
    }

    auto expectOnce = [&](const Records& records, const char* when) {
      SCOPED_TRACE(when);
      Records mine;
      for (auto& r : records) {
        if (r->historyId == *response.historyId || r->name == name) mine.push_back(r);
      }
      ASSERT_EQ(mine.size(), 1u) << "one project, stored once";
      EXPECT_EQ(records.size(), 2u);
      const auto& kept = *mine[0];
      EXPECT_EQ(kept.name, name);
      EXPECT_EQ(kept.historyId, *response.historyId);
      ASSERT_TRUE(kept.key());
      EXPECT_EQ(*kept.key(), object_store::Key(*response.historyId)) << "the save's record";
      EXPECT_EQ(kept.syncStatus, "synced");
      EXPECT_TRUE(kept.isSynced);
      EXPECT_GT(kept.lastSyncedAt, 0);
    };
    expectOnce(m.all(), "after the save");
    m.sync();
    expectOnce(m.all(), "after the next synchronisation");
    expectOnce(m.reopen(), "after a restart");

    Records atService;
    m.provider->getHistoryList(atService, 0);
    EXPECT_EQ(atService.size(), 2u) << "nothing was sent a second time";
  }
}

// A create that the service stored but whose answer never came back (the connection dropped
// after the commit), whether it was the upload of a synchronisation or an online save, leaves
// the project once: at the service, on this machine and on the account's other machine, also
// when the application restarts, the project is edited or deleted before the next
// synchronisation, or the next answer is lost as well.
TEST_F(DriveHistorySyncTest, ACreateWhoseAnswerIsLostLeavesTheProjectOnce) {
  enum class Then { sync, restart, edit, remove, loseAgain };
  struct Case {
    const char* label;
    bool onlineSave;
    Then then;
  };
  const Case cases[] = {
      {"upload, then a synchronisation", false, Then::sync},
      {"upload, then a restart", false, Then::restart},
      {"upload, then an edit", false, Then::edit},
      {"upload, then a deletion", false, Then::remove},
      {"upload, then the next answer lost too", false, Then::loseAgain},
      {"online save, then a synchronisation", true, Then::sync},
      {"online save, then a restart", true, Then::restart},
      {"online save, then an edit", true, Then::edit},
      {"online save, then a deletion", true, Then::remove},
  };
  int account = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const std::string email = "lost-answer-" + std::to_string(account++) + "@example.com";
    registerUser(email);
    Machine m(emulator, email);
    Machine other(emulator, email);
    if (c.onlineSave) {
      BeltResultRepo results(*m.zelq, *m.vyrd);
      SaveProjectCubit save(results, *m.repo, "Project", "notes", false);
      // Its first drive-history call is the create.
      emulator.setFaults({{"dropAnswerOnCall", 1}, {"pathContains", "/drive-history"}});
      await(save.saveProject("Project", "notes", aDesign()));
      emulator.clearFaults();
      ASSERT_EQ(m.all().size(), 1u);
      EXPECT_EQ(m.all()[0]->syncStatus, "created");
      ASSERT_EQ(liveAt(m).size(), 1u);
      EXPECT_EQ(liveAt(m).begin()->second->clientRecordId, m.all()[0]->historyId)
          << "kept under the id its create carried, for the repeat";
    } else {
      m.saveOffline("Project");
      // The listing, then the create.
      emulator.setFaults({{"dropAnswerOnCall", 2}, {"pathContains", "/drive-history"}});
      EXPECT_ANY_THROW(m.sync());
      emulator.clearFaults();
    }
    ASSERT_EQ(liveAt(m).size(), 1u) << "the service stored it";

    std::string expectedName = "Project";
    bool gone = false;
    DriveHistoryCubit cubit(*m.service, *m.store);
    auto idle = [&] { return !cubit.isSyncing() && !m.service->isSyncRunning(); };
    switch (c.then) {
      case Then::sync:
        break;
      case Then::restart:
        m.reopen();
        break;
      case Then::edit: {
        auto record = m.all().at(0);
        record->name = expectedName = "Edited";
        emulator.setFaults({{"serverErrorStatus", 503}, {"serverErrorCount", 100}});
        ASSERT_TRUE(await(cubit.updateRecord(record)).ok());
        ASSERT_TRUE(quorvel::testing::waitUntil(idle, 60000));
        emulator.clearFaults();
        break;
      }
      case Then::remove: {
        gone = true;
        emulator.setFaults({{"serverErrorStatus", 503}, {"serverErrorCount", 100}});
        ASSERT_TRUE(await(cubit.deleteRecord(m.all().at(0))).ok());
        ASSERT_TRUE(quorvel::testing::waitUntil(idle, 60000));
        emulator.clearFaults();
        EXPECT_TRUE(await(m.service->loadNonDeletedRecords()).empty()) << "hidden at once";
        break;
      }
      case Then::loseAgain:
        // The listing, then the upload of the adopted project.
        emulator.setFaults({{"dropAnswerOnCall", 2}, {"pathContains", "/drive-history"}});
        EXPECT_ANY_THROW(m.sync());
        emulator.clearFaults();
        break;
    }
    m.sync();
    m.sync();
    other.sync();

    const auto atService = liveAt(m);
    ASSERT_EQ(atService.size(), gone ? 0u : 1u) << "no second copy, no lost deletion";
    for (Machine* each : {&m, &other}) {
      const auto local = each->all();
      ASSERT_EQ(local.size(), atService.size());
      if (gone) continue;
      EXPECT_EQ(local[0]->historyId, atService.begin()->first);
      EXPECT_EQ(local[0]->name, expectedName);
      EXPECT_EQ(local[0]->syncStatus, "synced");
    }
    if (!gone) {
      EXPECT_EQ(atService.begin()->second->name, expectedName);
    }
  }
}

// A create the client gave up on (its answer never came) lands at the service only after the
// project was renamed, just before the next synchronisation's own create: that one is answered
// as a repeat, and what the client holds goes out as an edit of the record the late create
// stored, unless that record was changed or deleted elsewhere after it landed.
TEST_F(DriveHistorySyncTest, ACreateThatLandsLateNeverOverwritesALaterEdit) {
  enum class Meanwhile { nothing, renamedElsewhere, deletedElsewhere };
  struct Case {
    const char* label;
    Meanwhile meanwhile;
    const char* expectedName;  // null: gone everywhere
  };
  const Case cases[] = {
      {"landed unchanged", Meanwhile::nothing, "Renamed"},
      {"renamed elsewhere after it landed", Meanwhile::renamedElsewhere, "Renamed elsewhere"},
      {"deleted elsewhere after it landed", Meanwhile::deletedElsewhere, nullptr},
  };
  int account = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const std::string email = "late-create-" + std::to_string(account++) + "@example.com";
    registerUser(email);
    Machine m(emulator, email);
    Machine other(emulator, email);
    std::int64_t serviceNow = emulator.now();
    emulator.setClock(serviceNow);
    auto record = m.saveOffline("Original");
    const DriveHistoryEntity firstAttempt = detachedCopy(*record);
    record->name = "Renamed";
    await(m.repo->updateDriveHistory(record));  // still "created"

    m.provider->beforeCreate = [&](const DriveHistoryEntity&, const std::optional<std::string>&) {
      // On the worker thread, after this synchronisation's pull.
      const auto landed = m.provider->DriveHistoryProvider::saveDriveDesignRecord(
          firstAttempt, firstAttempt.historyId);
      if (c.meanwhile == Meanwhile::nothing) return;
      emulator.advanceClock(10);
      if (c.meanwhile == Meanwhile::deletedElsewhere) {
        m.provider->DriveHistoryProvider::deleteDriveDesignRecord(*landed.historyId);
        return;
      }
      DriveHistoryEntity changed = firstAttempt;
      changed.historyId = *landed.historyId;
      changed.name = "Renamed elsewhere";
      m.provider->DriveHistoryProvider::updateDriveDesignRecord(changed);
    };
    m.sync();
    emulator.advanceClock(10);
    m.sync();
    other.sync();

    const auto atService = liveAt(m);
    ASSERT_EQ(atService.size(), c.expectedName ? 1u : 0u) << "no second copy";
    for (Machine* each : {&m, &other}) {
      const auto local = each->all();
      ASSERT_EQ(local.size(), atService.size());
      if (!c.expectedName) continue;
      EXPECT_EQ(local[0]->historyId, atService.begin()->first);
      EXPECT_EQ(local[0]->name, c.expectedName);
      EXPECT_EQ(local[0]->syncStatus, "synced");
    }
    if (c.expectedName) {
      EXPECT_EQ(atService.begin()->second->name, c.expectedName);
    }
    emulator.resetClock();
  }
}

// A project deleted before any create of it was confirmed, while a create of it that the client
// gave up on is still on its way: wherever that create lands (before or after the deletion is
// synchronised, with a restart in between or not), the project never comes back.
TEST_F(DriveHistorySyncTest, AProjectDeletedBeforeItsCreateWasConfirmedNeverComesBack) {
  struct Case {
    const char* label;
    bool landsBeforeTheDeletionIsSynchronised;
    bool restart;
  };
  const Case cases[] = {
      {"lands after the deletion was synchronised", false, false},
      {"lands after the deletion was synchronised, restart before", false, true},
      {"lands before the deletion is synchronised", true, false},
      {"lands before the deletion is synchronised, restart before", true, true},
  };
  int account = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const std::string email = "late-deleted-" + std::to_string(account++) + "@example.com";
    registerUser(email);
    Machine m(emulator, email);
    Machine other(emulator, email);
    const DriveHistoryEntity firstAttempt = m.deletedBeforeItsCreateWasConfirmed("Doomed");
    auto land = [&] {
      m.provider->DriveHistoryProvider::saveDriveDesignRecord(firstAttempt, firstAttempt.historyId);
    };
    if (c.landsBeforeTheDeletionIsSynchronised) land();
    if (c.restart) m.reopen();
    m.sync();
    if (!c.landsBeforeTheDeletionIsSynchronised) land();
    m.sync();
    other.sync();
    EXPECT_TRUE(liveAt(m).empty()) << "brought back at the service";
    EXPECT_TRUE(m.all().empty());
    EXPECT_TRUE(other.all().empty());
  }
}

// An edit whose update took effect at the service but whose answer was lost, then a second edit
// offline, then a restart (or a kill) before the next synchronisation: the listed version is
// still recognised as this computer's own, so the second edit goes out and wins everywhere.
TEST_F(DriveHistorySyncTest, AnEditAfterALostUpdateAnswerSurvivesARestart) {
  for (const bool restart : {false, true}) {
    SCOPED_TRACE(restart ? "restart" : "no restart");
    const std::string email = std::string("lost-update-") + (restart ? "1" : "0") + "@example.com";
    registerUser(email);
    Machine m(emulator, email);
    Machine other(emulator, email);
    std::int64_t serviceNow = emulator.now();
    emulator.setClock(serviceNow);
    auto record = m.saveOffline("Original");
    m.sync();
    other.sync();

    emulator.setClock(serviceNow += 10);
    record->name = "First edit";
    record->syncStatus = "modified";
    record->isSynced = false;
    await(m.repo->updateDriveHistory(record));
    // The listing, then the update.
    emulator.setFaults({{"dropAnswerOnCall", 2}, {"pathContains", "/drive-history"}});
    EXPECT_ANY_THROW(m.sync());
    emulator.clearFaults();
    ASSERT_EQ(liveAt(m).begin()->second->name, "First edit") << "the update took effect";

    record->name = "Second edit";
    await(m.repo->updateDriveHistory(record));
    if (restart) m.reopen();
    emulator.setClock(serviceNow += 10);
    m.sync();
    other.sync();
    const auto atService = liveAt(m);
    ASSERT_EQ(atService.size(), 1u);
    EXPECT_EQ(atService.begin()->second->name, "Second edit");
    for (Machine* each : {&m, &other}) {
      const auto local = each->all();
      ASSERT_EQ(local.size(), 1u);
      EXPECT_EQ(local[0]->name, "Second edit");
      EXPECT_EQ(local[0]->syncStatus, "synced");
    }
    emulator.resetClock();
  }
}

// "Update Project" on a project deleted on another computer: the deletion wins, the update says
// so, and neither that synchronisation nor the next fails; a project saved meanwhile goes out
// with it. Whether the pull sees the deletion or only the update's answer does.
TEST_F(DriveHistorySyncTest, AnUpdateOfAProjectDeletedElsewhereSaysSoAndSettles) {
  for (const bool seenByThePull : {true, false}) {
    SCOPED_TRACE(seenByThePull ? "the pull lists the deletion" : "only the update meets it");
    const std::string email =
        std::string("deleted-elsewhere-") + (seenByThePull ? "1" : "0") + "@example.com";
    registerUser(email);
    Machine m(emulator, email);
    Machine other(emulator, email);
    std::int64_t serviceNow = emulator.now();
    emulator.setClock(serviceNow);
    m.saveOffline("Shared");
    m.sync();
    other.sync();
    emulator.setClock(serviceNow += 10);
    auto deleteElsewhere = [&] {
      auto there = other.byName("Shared");
      there->syncStatus = "deleted";
      there->isDeleted = true;
      await(other.repo->updateDriveHistory(there));
      other.sync();
    };
    if (seenByThePull) deleteElsewhere();
    m.saveOffline("Made meanwhile");

    DriveHistoryCubit cubit(*m.service, *m.store);
    auto record = m.byName("Shared");
    record->name = "Shared, edited";
    if (!seenByThePull) m.provider->arm(HeldProvider::Call::upload);
    QCoro::Task<Result<void>> update = cubit.updateRecordAndConfirm(record);
    if (!seenByThePull) {
      ASSERT_TRUE(quorvel::testing::waitUntil([&] { return m.provider->holding(); }));
      deleteElsewhere();
      m.provider->release();
    }
    const Result<void> result = await(std::move(update));
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.failure().kind, FailureKind::notFound);
    EXPECT_NE(result.failure().message.find("deleted on another computer"), std::string::npos);
    ASSERT_TRUE(quorvel::testing::waitUntil([&] { return !cubit.isSyncing(); }));

    const auto local = m.all();
    ASSERT_EQ(local.size(), 1u) << "the deleted project is settled";
    EXPECT_EQ(local[0]->name, "Made meanwhile");
    EXPECT_EQ(local[0]->syncStatus, "synced");
    emulator.setClock(serviceNow += 10);
    EXPECT_TRUE(await(cubit.syncWithServer())) << "the next synchronisation runs clean";
    const auto atService = liveAt(m);
    ASSERT_EQ(atService.size(), 1u);
    EXPECT_EQ(atService.begin()->second->name, "Made meanwhile");
    emulator.resetClock();
  }
}

// A project deleted before any create of it was confirmed: the synchronisation sends the create
// again to claim it, and the first create lands just before that claim, which is refused for a
// passing reason. The deletion waits for the next synchronisation (it used to be dropped as if
// nothing had been stored, and the landed project came back everywhere).
TEST_F(DriveHistorySyncTest, APassingRefusalOfTheClaimingCreateKeepsTheDeletionPending) {
  int account = 0;
  for (const int status : {429, 408, 503}) {
    SCOPED_TRACE(status);
    const std::string email = "claim-refused-" + std::to_string(account++) + "@example.com";
    registerUser(email);
    Machine m(emulator, email);
    Machine other(emulator, email);
    const DriveHistoryEntity firstAttempt = m.deletedBeforeItsCreateWasConfirmed("Doomed");

    m.provider->beforeCreate = [&](const DriveHistoryEntity&, const std::optional<std::string>&) {
      // On the worker thread, just before the claim goes out.
      m.provider->DriveHistoryProvider::saveDriveDesignRecord(firstAttempt, firstAttempt.historyId);
      emulator.setFaults({{"serverErrorStatus", status},
                          {"serverErrorCount", 1},
                          {"pathContains", "/drive-history"}});
    };
    EXPECT_ANY_THROW(m.sync());
    emulator.clearFaults();
    EXPECT_EQ(liveAt(m).size(), 1u) << "the first create landed";
    ASSERT_EQ(m.all().size(), 1u) << "the deletion is still pending";
    EXPECT_EQ(m.all()[0]->syncStatus, "deleted");

    m.sync();
    other.sync();
    EXPECT_TRUE(liveAt(m).empty()) << "brought back at the service";
    EXPECT_TRUE(m.all().empty());
    EXPECT_TRUE(other.all().empty());
  }
}

// A project deleted here before its create was confirmed, while the create had landed and the
// other computer renamed the project: the rename, made after the version this computer deleted,
// wins over the deletion, as it does for a confirmed project. Whether the pull lists the renamed
// copy, or only the re-sent create meets it (answered as a repeat of a record changed since).
TEST_F(DriveHistorySyncTest, ADeletionBeforeTheCreateWasConfirmedGivesWayToALaterEditElsewhere) {
  enum class Seen { byThePull, byTheRepeatedCreate, confirmedProject };
  const struct {
    const char* label;
    Seen seen;
  } cases[] = {
      {"the pull lists the renamed copy", Seen::byThePull},
      {"the re-sent create is answered as a repeat", Seen::byTheRepeatedCreate},
      {"a confirmed project in the same race", Seen::confirmedProject},
  };
  int account = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const std::string email = "deleted-unconfirmed-" + std::to_string(account++) + "@example.com";
    registerUser(email);
    Machine m(emulator, email);
    Machine other(emulator, email);
    std::int64_t serviceNow = emulator.now();
    emulator.setClock(serviceNow);
    auto record = m.saveOffline("Shared");
    const DriveHistoryEntity firstAttempt = detachedCopy(*record);
    auto renameElsewhere = [&](const std::string& historyId) {
      // What the other computer's update does at the service.
      DriveHistoryEntity changed = firstAttempt;
      changed.historyId = historyId;
      changed.name = "Renamed elsewhere";
      emulator.setClock(serviceNow += 10);
      m.provider->DriveHistoryProvider::updateDriveDesignRecord(changed);
    };
    if (c.seen == Seen::confirmedProject) {
      m.sync();
    } else {
      // The create goes out; its answer is lost (it lands now, or only later).
      m.provider->beforeCreate = [&](const DriveHistoryEntity&, const std::optional<std::string>&) {
        if (c.seen == Seen::byThePull) {
          m.provider->DriveHistoryProvider::saveDriveDesignRecord(firstAttempt,
                                                                  firstAttempt.historyId);
        }
        throw std::runtime_error("Timeout was reached");
      };
      EXPECT_ANY_THROW(m.sync());
    }
    if (c.seen != Seen::byTheRepeatedCreate) {
      other.sync();
      auto there = other.byName("Shared");
      ASSERT_TRUE(there);
      there->name = "Renamed elsewhere";
      there->syncStatus = "modified";
      there->isSynced = false;
      await(other.repo->updateDriveHistory(there));
      emulator.setClock(serviceNow += 10);
      other.sync();
    } else {
      m.provider->beforeCreate = [&](const DriveHistoryEntity&, const std::optional<std::string>&) {
        // After this synchronisation's pull: the first create lands, is renamed elsewhere, and
        // then the claim goes out.
        const auto landed = m.provider->DriveHistoryProvider::saveDriveDesignRecord(
            firstAttempt, firstAttempt.historyId);
        renameElsewhere(*landed.historyId);
      };
    }
    // Deleted here as the history holder deletes it.
    auto local = m.byName("Shared");
    ASSERT_TRUE(local);
    local->syncStatus = "deleted";
    local->isDeleted = true;
    await(m.repo->updateDriveHistory(local));
    emulator.setClock(serviceNow += 10);
    m.sync();
    other.sync();

    const auto atService = liveAt(m);
    ASSERT_EQ(atService.size(), 1u) << "the edit made elsewhere was deleted";
    EXPECT_EQ(atService.begin()->second->name, "Renamed elsewhere");
    for (Machine* each : {&m, &other}) {
      const auto all = each->all();
      ASSERT_EQ(all.size(), 1u);
      EXPECT_EQ(all[0]->name, "Renamed elsewhere");
      EXPECT_EQ(all[0]->syncStatus, "synced");
      EXPECT_EQ(all[0]->historyId, atService.begin()->first);
    }
    emulator.resetClock();
  }
}

}  // namespace
}  // namespace quorvel
