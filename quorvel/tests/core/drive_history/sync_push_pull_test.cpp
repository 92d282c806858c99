// Synchronisation against the emulator: the conflict rule, the push by status, the pull's keys
// and start time, one run at a time, and two machines of one account exchanging saved projects.
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <cstdint>
#include <memory>
#include <string>

#include "core/drive_history/drive_history_sync_fixture.h"
#include "quorvel/drive_history/repos/database.h"
#include "quorvel/drive_history/repos/drive_history_service.h"
#include "quorvel/drive_history/state/drive_history_cubit.h"
#include "quorvel/shared/async/off_thread.h"
#include "zelq/errors.h"

namespace quorvel {
namespace {

using quorvel_test::await;
using quorvel_test::DriveHistorySyncTest;
using quorvel_test::HeldProvider;
using quorvel_test::kBoxKey;
using quorvel_test::kUserId;
using quorvel_test::Records;

TEST_F(DriveHistorySyncTest, ConflictRuleTable) {
  enum class Remote { unchanged, renamed, deleted };
  struct Case {
    const char* label;
    const char* localStatus;
    std::int64_t localOffset;  // local modification time minus the service's
    Remote remote;
    bool keptLocally;
    const char* expectedLocalName;    // after the synchronisation
    const char* expectedServiceName;  // null: deleted at the service
  };
  const Case cases[] = {
      {"remote deletion beats a local edit", "modified", 100, Remote::deleted, false, nullptr,
       nullptr},
      {"local edit of the service's version is kept and pushed", "modified", 100, Remote::unchanged,
       true, "local", "local"},
      {"an older local edit of the service's version is kept too", "modified", -100,
       Remote::unchanged, true, "local", "local"},
      {"synced local copy is overwritten", "synced", 100, Remote::renamed, true, "remote",
       "remote"},
      {"a change elsewhere since the edit's base wins at equal times", "modified", 0,
       Remote::renamed, true, "remote", "remote"},
      {"a change elsewhere since the edit's base wins over a newer local time", "modified", 100,
       Remote::renamed, true, "remote", "remote"},
      {"older local edit loses", "modified", -100, Remote::renamed, true, "remote", "remote"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const std::string original = std::string("P-") + c.label;
    a->saveOffline(original);
    a->sync();
    b->forgetTimestamp();
    b->sync();
    auto onA = a->byName(original);
    auto onB = b->byName(original);
    ASSERT_TRUE(onA && onB);
    if (c.remote == Remote::renamed) {
      // A later version at the service (not within the second B took its copy in).
      emulator.advanceClock(10);
      onA->name = "remote";
      onA->syncStatus = "modified";
      onA->lastModificationDate += 1000;  // newer than the service's copy the pull lists
      await(a->repo->updateDriveHistory(onA));
      a->sync();
    } else if (c.remote == Remote::deleted) {
      a->provider->deleteDriveDesignRecord(onA->historyId);
    }
    const auto atService = a->provider->getHistoryItem(onB->historyId);
    onB->name = "local";
    onB->syncStatus = c.localStatus;
    onB->isSynced = std::string(c.localStatus) == "synced";
    onB->lastModificationDate = atService.lastModificationDate.value_or(0) + c.localOffset;
    await(b->repo->updateDriveHistory(onB));

    b->forgetTimestamp();
    b->sync();

    Records same;
    for (auto& r : b->all()) {
      if (r->historyId == onB->historyId) same.push_back(r);
    }
    ASSERT_EQ(same.size(), c.keptLocally ? 1u : 0u);
    if (c.keptLocally) {
      EXPECT_EQ(same[0]->name, c.expectedLocalName);
      EXPECT_EQ(same[0]->syncStatus, "synced");
    }
    const auto remote = a->provider->getHistoryItem(onB->historyId);
    if (c.expectedServiceName) {
      EXPECT_FALSE(remote.isDeleted.value_or(false));
      EXPECT_EQ(remote.name.value_or(""), c.expectedServiceName);
    } else {
      EXPECT_TRUE(remote.isDeleted.value_or(false));
    }
    // Tidy up for the next row: nothing of this row stays live.
    if (c.keptLocally) {
      a->provider->deleteDriveDesignRecord(onB->historyId);
      a->forgetTimestamp();
      a->sync();
      b->forgetTimestamp();
      b->sync();
    }
    ASSERT_EQ(b->all().size(), 0u);
  }
}

TEST_F(DriveHistorySyncTest, PulledRecordsGoUnderAutomaticKeysAndStillReopenOffline) {
  a->saveOffline("Shared");
  a->sync();
  const auto id = a->byName("Shared")->historyId;
  // A deleted service record this machine never had is not added.
  a->saveOffline("Gone");
  a->sync();
  a->provider->deleteDriveDesignRecord(a->byName("Gone")->historyId);

  b->sync();
  ASSERT_EQ(b->all().size(), 1u);
  auto pulled = b->byName("Shared");
  ASSERT_TRUE(pulled->key());
  EXPECT_TRUE(pulled->key()->isInt());
  EXPECT_EQ(await(b->repo->getDriveHistory(id)), nullptr);
  // Found by its id among the box's records, without asking the service.
  emulator.setFaults({{"serverErrorStatus", 503}, {"serverErrorCount", 100}});
  auto reopened = await(b->service->getHistoryItem(id));
  ASSERT_NE(reopened, nullptr);
  EXPECT_EQ(reopened.get(), pulled.get());
  emulator.clearFaults();
  EXPECT_THROW(await(b->service->getHistoryItem("no-such-id")), zelq::HttpRequestError);
}

TEST_F(DriveHistorySyncTest, PushByStatus) {
  // Synced first, so that the service knows the ones that are edited or deleted.
  a->saveOffline("Modified");
  a->saveOffline("Deleted");
  a->saveOffline("Odd");
  a->sync();
  auto modified = a->byName("Modified");
  modified->name = "Modified v2";
  modified->syncStatus = "modified";
  modified->isSynced = false;
  await(a->repo->updateDriveHistory(modified));
  auto deleted = a->byName("Deleted");
  deleted->syncStatus = "deleted";
  deleted->isDeleted = true;
  await(a->repo->updateDriveHistory(deleted));
  auto odd = a->byName("Odd");
  odd->syncStatus = "archived";
  odd->name = "Odd local";
  await(a->repo->updateDriveHistory(odd));
  auto neverSent = a->saveOffline("Never sent");
  neverSent->syncStatus = "deleted";
  neverSent->isSynced = false;
  await(a->repo->updateDriveHistory(neverSent));
  auto created = a->saveOffline("Created");
  const auto createdKey = *created->key();
  const auto localId = created->historyId;

  // The pull must not bring the service copies over the local changes.
  for (auto& r : a->all()) {
    r->lastModificationDate += 1000;
    await(a->repo->updateDriveHistory(r));
  }
  a->sync();

  auto at = service();
  EXPECT_EQ(at.count("Modified v2"), 1u);
  EXPECT_TRUE(at.at("Deleted")->isDeleted);
  EXPECT_EQ(at.count("Odd local"), 0u) << "an unknown status sends nothing";
  EXPECT_EQ(at.count("Never sent"), 0u);
  ASSERT_EQ(at.count("Created"), 1u);

  auto local = a->all();
  EXPECT_EQ(local.size(), 3u);  // Modified v2, Odd local, Created
  for (auto& r : local) {
    EXPECT_EQ(r->syncStatus, "synced") << r->name;
    EXPECT_TRUE(r->isSynced);
  }
  EXPECT_EQ(a->byName("Odd local")->syncStatus, "synced");
  auto pushed = a->byName("Created");
  EXPECT_NE(pushed->historyId, localId);
  EXPECT_EQ(pushed->historyId, at.at("Created")->historyId);
  EXPECT_EQ(*pushed->key(), createdKey) << "the box key stays";
}

TEST_F(DriveHistorySyncTest, RefusedRecordDoesNotBlockTheOthersAndKeepsTheTimestamp) {
  a->sync();
  const auto before = a->timestamp();
  ASSERT_TRUE(before);
  a->saveOffline("First");
  auto second = a->saveOffline("Second");
  second->name = "   ";  // fails the request's own check
  await(a->repo->updateDriveHistory(second));
  a->saveOffline("Third");

  EXPECT_THROW(a->sync(), zelq::InvalidRequestException);
  EXPECT_EQ(a->timestamp(), before);
  EXPECT_EQ(a->byName("First")->syncStatus, "synced");
  EXPECT_EQ(a->byName("   ")->syncStatus, "created");
  EXPECT_EQ(a->byName("Third")->syncStatus, "synced");
  EXPECT_EQ(liveAtService(), 2);

  // A deletion the service does not know (a copy that never reached it) counts as done.
  auto ghost = a->saveOffline("Ghost");
  ghost->syncStatus = "deleted";
  ghost->isDeleted = true;
  ghost->isSynced = true;
  await(a->repo->updateDriveHistory(ghost));
  second->name = "Second";
  await(a->repo->updateDriveHistory(second));
  a->sync();
  EXPECT_EQ(a->byName("Ghost"), nullptr);
  EXPECT_EQ(a->byName("Second")->syncStatus, "synced");
  EXPECT_EQ(liveAtService(), 3);
}

TEST_F(DriveHistorySyncTest, LostSessionStopsThePushAtThatRecord) {
  a->saveOffline("One");
  a->saveOffline("Two");
  a->saveOffline("Three");
  // Calls: the listing, then one create per record; the second create is refused with 401.
  emulator.setFaults({{"unauthorizedOnCall", 3}, {"pathContains", "drive-history"}});
  try {
    a->sync();
    FAIL() << "the synchronisation went through";
  } catch (const zelq::HttpRequestError& e) {
    EXPECT_EQ(e.statusCode, 401);
  }
  EXPECT_FALSE(a->timestamp());
  EXPECT_EQ(a->byName("One")->syncStatus, "synced");
  EXPECT_EQ(a->byName("Two")->syncStatus, "created");
  EXPECT_EQ(a->byName("Three")->syncStatus, "created");
}

TEST_F(DriveHistorySyncTest, ConcurrentTriggersRunOneAtATimeWithOneFollowUp) {
  a->saveOffline("Once");
  QSignalSpy runs(a->service.get(), &DriveHistoryService::syncRunFinished);
  bool first = false, second = false, third = false;
  auto run = [](DriveHistoryService* s, bool* done) -> QCoro::Task<> {
    co_await s->syncWithServer();
    *done = true;
  };
  auto t1 = run(a->service.get(), &first);
  auto t2 = run(a->service.get(), &second);
  auto t3 = run(a->service.get(), &third);
  ASSERT_TRUE(quorvel::testing::waitUntil([&] { return first && second && third; }));
  EXPECT_EQ(runs.count(), 2) << "triggers during a run share one follow-up run";
  EXPECT_EQ(liveAtService(), 1) << "the record was created once";
  EXPECT_EQ(a->all().size(), 1u);
  b->sync();
  EXPECT_EQ(b->all().size(), 1u);
}

TEST_F(DriveHistorySyncTest, AServiceClosedWhileItsRunIsOnItsWayEndsTheRunUntouched) {
  a->saveOffline("Pending");
  a->provider->arm(HeldProvider::Call::listing);
  bool ended = false, closed = false;
  auto run = [](DriveHistoryService* s, bool* ended, bool* closed) -> QCoro::Task<> {
    try {
      co_await s->syncWithServer();
    } catch (const ContextDestroyed&) {
      *closed = true;
    }
    *ended = true;
  };
  auto task = run(a->service.get(), &ended, &closed);
  ASSERT_TRUE(quorvel::testing::waitUntil([&] { return a->provider->holding(); }));
  // The application quits while the listing is on its way; the listing then comes back.
  a->service.reset();
  a->provider->release();
  ASSERT_TRUE(quorvel::testing::waitUntil([&] { return ended; }));
  EXPECT_TRUE(closed) << "the awaiting caller learns that the service is gone";
  // Nothing was lost: the next start sends the project.
  a->reopen();
  a->sync();
  EXPECT_EQ(liveAtService(), 1);
}

// The next pull's time comes from the service's own times (a minute before the newest it
// listed), never from this computer's clock, and names the account it was taken for.
TEST_F(DriveHistorySyncTest, TheNextPullStartsFromTheServicesTimes) {
  const std::int64_t t = emulator.now();
  emulator.setClock(t);
  a->service->setClock([] { return std::int64_t{5000}; });
  a->saveOffline("Any");
  a->sync();
  EXPECT_EQ(a->timestamp(), "0") << "nothing listed yet";
  EXPECT_EQ(a->store->get(DriveHistoryRepo::kLastSyncAccountKey), kUserId);
  emulator.setClock(t + 500);
  b->sync();
  auto onB = b->byName("Any");
  onB->name = "Renamed";
  onB->syncStatus = "modified";
  await(b->repo->updateDriveHistory(onB));
  b->sync();
  a->sync();
  EXPECT_EQ(a->timestamp(), std::to_string(t + 500 - 60));
  EXPECT_EQ(a->byName("Renamed")->lastSyncedAt, t + 500) << "the service's time of the version";
}

TEST_F(DriveHistorySyncTest, StoredTimestampThatIsNoNumberFailsAndIsKept) {
  a->saveOffline("Pending");
  a->store->add(DriveHistoryRepo::kLastSyncTimestampKey, "abc");
  EXPECT_THROW(a->sync(), DriveHistoryStoreError);
  EXPECT_EQ(a->timestamp(), "abc");
  EXPECT_EQ(liveAtService(), 0);
}

TEST_F(DriveHistorySyncTest, DescriptionsSurviveTheRoundTrip) {
  a->saveOffline("Described", "belt line 3");
  a->sync();
  a->forgetTimestamp();
  a->sync();  // lists the record again, without a description
  EXPECT_EQ(a->byName("Described")->description, "belt line 3");
}

TEST_F(DriveHistorySyncTest, PulledChangesAreOnDiskWhenTheSyncEnds) {
  a->saveOffline("Durable");
  a->sync();
  b->sync();
  // A fresh store over b's folder, as after a restart.
  b->service.reset();
  b->repo.reset();
  b->database = std::make_unique<object_store::Database>(b->folder.path().toStdString());
  quorvel::Database::registerAdapters(*b->database);
  DriveHistoryRepo reopened("", "", *b->database, *b->store);
  reopened.initializeRepo(kUserId, kBoxKey);
  auto records = await(reopened.getAllDriveHistories());
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0]->name, "Durable");
  EXPECT_EQ(records[0]->syncStatus, "synced");
}

TEST_F(DriveHistorySyncTest, TwoMachinesExchangeSavesEditsAndDeletions) {
  // One clock for the service and both machines, moved on between the steps, so that every
  // edit is newer than what the service held before it (equal seconds go to the service).
  std::int64_t simNow = emulator.now();
  auto tick = [&] {
    simNow += 10;
    emulator.setClock(simNow);
  };
  tick();
  a->service->setClock([&simNow] { return simNow; });
  b->service->setClock([&simNow] { return simNow; });
  DriveHistoryCubit cubitA(*a->service, *a->store);
  DriveHistoryCubit cubitB(*b->service, *b->store);
  a->saveOffline("From A 1");
  a->saveOffline("From A 2");
  b->saveOffline("From B");
  EXPECT_TRUE(await(cubitA.syncWithServer()));
  EXPECT_TRUE(await(cubitB.syncWithServer()));
  EXPECT_TRUE(await(cubitA.syncWithServer()));
  ASSERT_EQ(a->all().size(), 3u);
  ASSERT_EQ(b->all().size(), 3u);
  tick();

  // B edits one of A's projects after a synchronisation (it becomes "modified"), then deletes
  // it; A renames the other. Both deletions and edits travel.
  auto onB = b->byName("From A 1");
  onB->name = "Edited on B";
  ASSERT_TRUE(await(cubitB.updateRecord(onB)).ok());
  ASSERT_TRUE(await(cubitB.deleteRecord(onB)).ok());
  auto onA = a->byName("From A 2");
  onA->name = "Renamed on A";
  ASSERT_TRUE(await(cubitA.updateRecord(onA)).ok());
  auto fromB = a->byName("From B");
  ASSERT_TRUE(await(cubitA.deleteRecord(fromB)).ok());

  ASSERT_TRUE(
      quorvel::testing::waitUntil([&] { return !cubitA.isSyncing() && !cubitB.isSyncing(); }));
  for (int round = 0; round < 2; ++round) {
    tick();
    EXPECT_TRUE(await(cubitA.syncWithServer()));
    EXPECT_TRUE(await(cubitB.syncWithServer()));
  }
  for (auto* m : {a.get(), b.get()}) {
    auto records = m->all();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0]->name, "Renamed on A");
  }
  EXPECT_EQ(liveAtService(), 1);
  // A full pull brings nothing back.
  b->forgetTimestamp();
  EXPECT_TRUE(await(cubitB.syncWithServer()));
  EXPECT_EQ(b->all().size(), 1u);
  EXPECT_EQ(cubitB.state().historyList.size(), 1u);
}

TEST_F(DriveHistorySyncTest, RecordNeverAcceptedIsDeletedLocallyOnly) {
  DriveHistoryCubit cubit(*a->service, *a->store);
  auto draft = a->saveOffline("Draft");
  ASSERT_TRUE(await(cubit.deleteRecord(draft)).ok());
  EXPECT_TRUE(quorvel::testing::waitUntil([&] { return !cubit.isSyncing(); }));
  EXPECT_EQ(a->all().size(), 0u);
  EXPECT_EQ(service().size(), 0u);
}

}  // namespace
}  // namespace quorvel
