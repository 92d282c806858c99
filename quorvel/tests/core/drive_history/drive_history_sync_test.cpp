// Synchronisation against the emulator: the conflict rule, the push by status, the mended
// faults, and two machines of one account exchanging saved projects.
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThreadPool>
#include <algorithm>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <numeric>
#include <random>
#include <set>
#include <utility>

#include "core/drive_history/history_machine.h"
#include "quorvel/belt_results/repos/belt_result_repo.h"
#include "quorvel/belt_results/state/save_project_cubit.h"
#include "quorvel/drive_design/state/drive_design_state.h"
#include "quorvel/drive_design/state/saved_project_update.h"
#include "quorvel/drive_history/repos/database.h"
#include "quorvel/drive_history/repos/drive_history_service.h"
#include "quorvel/drive_history/state/drive_history_cubit.h"
#include "quorvel/service_factor/state/service_factor_state.h"
#include "quorvel/shared/async/off_thread.h"
#include "support/design_on_screen.h"
#include "support/emulator_fixture.h"
#include "zelq/errors.h"

namespace quorvel {
namespace {

using quorvel_test::await;
using Records = std::vector<std::shared_ptr<DriveHistoryEntity>>;

constexpr const char* kEmail = "sync@example.com";
const std::string kUserId = "user-1";
const std::string kBoxKey = quorvel_test::urlSafeKeyText('k');

// The real provider, but a request of the armed kind waits on its worker thread until the test
// releases it: the test acts while that request is on its way.
class HeldProvider : public DriveHistoryProvider {
 public:
  enum class Call { none, upload, listing, deletion, save };
  using DriveHistoryProvider::DriveHistoryProvider;

  // A new project's create as a save sends it (an upload's create comes through here too).
  zelq::DriveHistoryCreateResponse createDriveDesignRecord(
      const zelq::DriveHistoryCreateRequest& request, Session session) override {
    hold(Call::save);
    return DriveHistoryProvider::createDriveDesignRecord(request, std::move(session));
  }

  zelq::DriveHistoryCreateResponse saveDriveDesignRecord(
      const DriveHistoryEntity& r, std::optional<std::string> clientRecordId = std::nullopt,
      Session session = std::nullopt) override {
    std::function<void(const DriveHistoryEntity&, const std::optional<std::string>&)> first;
    {
      std::lock_guard lock(_mutex);
      std::swap(first, beforeCreate);
    }
    if (first) first(r, clientRecordId);
    hold(Call::upload);
    return DriveHistoryProvider::saveDriveDesignRecord(r, std::move(clientRecordId),
                                                       std::move(session));
  }
  zelq::DriveHistoryUpdateResponse updateDriveDesignRecord(
      const DriveHistoryEntity& r, Session session = std::nullopt) override {
    hold(Call::upload);
    return DriveHistoryProvider::updateDriveDesignRecord(r, std::move(session));
  }
  zelq::DriveHistoryDeleteResponse deleteDriveDesignRecord(
      const std::string& historyId, Session session = std::nullopt) override {
    hold(Call::deletion);
    return DriveHistoryProvider::deleteDriveDesignRecord(historyId, std::move(session));
  }
  HistoryListing listHistory(std::int64_t since, Session session = std::nullopt) override {
    {
      std::lock_guard lock(_mutex);
      _listedSince.push_back(since);
    }
    hold(Call::listing);
    return DriveHistoryProvider::listHistory(since, std::move(session));
  }
  // The times the listings of the synchronisations asked from, oldest first; cleared.
  std::vector<std::int64_t> takeListedSince() {
    std::lock_guard lock(_mutex);
    return std::exchange(_listedSince, {});
  }

  // Runs once, on the worker thread, before the next create request goes out (what it throws
  // fails that request).
  std::function<void(const DriveHistoryEntity&, const std::optional<std::string>&)> beforeCreate;

  // The next request of that kind waits.
  void arm(Call call) {
    std::lock_guard lock(_mutex);
    _armed = call;
  }
  bool holding() {
    std::lock_guard lock(_mutex);
    return _holding;
  }
  void release() {
    std::lock_guard lock(_mutex);
    _released = true;
    _changed.notify_all();
  }

 private:
  void hold(Call call) {
    std::unique_lock lock(_mutex);
    if (_armed != call) return;
    _armed = Call::none;
    _holding = true;
    _changed.wait(lock, [this] { return _released; });
    _holding = false;
    _released = false;
  }

  std::mutex _mutex;
  std::condition_variable _changed;
  Call _armed = Call::none;
  bool _holding = false;
  bool _released = false;
  std::vector<std::int64_t> _listedSince;
};

// One installation of the application, its service calls held at will.
struct Machine : quorvel_test::HistoryMachine<HeldProvider> {
  Machine(qv_testing::EmulatorProcess& emulator, const std::string& email)
      : HistoryMachine(emulator, email, kUserId, kBoxKey) {}

  // A project saved while the service could not be reached.
  std::shared_ptr<DriveHistoryEntity> saveOffline(const std::string& name,
                                                  const std::string& description = "notes") {
    auto record = quorvel_test::sampleEntity("tmp");
    record->name = name;
    record->description = description;
    record->lastModificationDate = service->now();
    await(repo->saveNewRecord(std::nullopt, record));
    return record;
  }
  std::optional<std::string> timestamp() {
    return store->get(DriveHistoryRepo::kLastSyncTimestampKey);
  }
  void forgetTimestamp() { store->del(DriveHistoryRepo::kLastSyncTimestampKey); }
  // What a restart finds: a fresh database, repository and service over the same folder.
  Records reopen() {
    open();
    return all();
  }
};

class DriveHistorySyncTest : public vyrd::testing::EmulatorTest {
 protected:
  void SetUp() override {
    registerUser(kEmail);
    a = std::make_unique<Machine>(emulator, kEmail);
    b = std::make_unique<Machine>(emulator, kEmail);
  }
  // A holder's background writes (the profile map) reach the machines' stores: they end first.
  void TearDown() override { QThreadPool::globalInstance()->waitForDone(); }

  // The account's records at the service, deleted ones included, by name.
  std::map<std::string, std::shared_ptr<DriveHistoryEntity>> service() {
    Records list;
    a->provider->getHistoryList(list, 0);
    std::map<std::string, std::shared_ptr<DriveHistoryEntity>> out;
    for (auto& r : list) out[r->name] = r;
    return out;
  }
  // The two-machine soak; `harsher` adds the late creates, restarts, deletions elsewhere and
  // failed local writes; `unreadableAndRefusals` (with `harsher`) adds unreadable records at the
  // service (of the wrong kind, nested too deeply, badly encoded, too large), passing refusals of
  // the claiming create, edits elsewhere of projects deleted here before confirmation, a service
  // clock set back by up to an hour and by hours, saves retried from a new dialog, switches of
  // account during a synchronisation, another row saved after a failed local write, and copies
  // retried while the local store fails. The seed is QV_SOAK_SEED when set.
  void soak(bool harsher, int steps, bool unreadableAndRefusals = false);

  int liveAtService() {
    int n = 0;
    for (auto& [name, r] : service()) n += r->isDeleted ? 0 : 1;
    return n;
  }

  std::unique_ptr<Machine> a;
  std::unique_ptr<Machine> b;
};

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

namespace quorvel {
namespace {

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
  EXPECT_EQ(edited->syncStatus, "created") << "a record never sent stays created";
  ASSERT_TRUE(quorvel::testing::waitUntil([&] { return !cubit.isSyncing(); }));

  // A service failure reloads the local lists and is no lost session.
  auto r = a->saveOffline("Late");
  r->lastModificationDate = 1600000000;
  await(a->repo->updateDriveHistory(r));
  emulator.setFaults({{"serverErrorStatus", 500}, {"serverErrorCount", 100}});
  EXPECT_FALSE(await(cubit.syncWithServer()));
  EXPECT_FALSE(cubit.state().isTokenExpired);
  EXPECT_FALSE(cubit.state().isLoading);
  ASSERT_EQ(cubit.state().historyList.size(), 12u);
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
  EXPECT_THROW(cubit.initializeRepo({{"userId", 7}, {"uniqueKey", kBoxKey}}),
               std::invalid_argument);
  EXPECT_FALSE(cubit.isRepoInitialized());
  const nlohmann::json profile = {{"userId", "user-2"}, {"uniqueKey", kBoxKey}, {"name", "B"}};
  cubit.initializeRepo(profile);
  EXPECT_TRUE(cubit.isRepoInitialized());
  EXPECT_EQ(b->repo->userId(), "user-2");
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
  await(b->repo->saveNewRecord(std::nullopt, kept));

  cubit.clear();
  EXPECT_FALSE(cubit.isRepoInitialized());
  auto early = quorvel_test::sampleEntity("tmp");
  early->name = "Saved before the profile opened";
  EXPECT_THROW(await(b->repo->saveNewRecord(std::nullopt, early)), DriveHistoryStoreError);
  EXPECT_FALSE(await(cubit.syncWithServer())) << "no store, no synchronisation";

  cubit.initializeRepo({{"userId", "second-user"}, {"uniqueKey", kBoxKey}});
  EXPECT_TRUE(b->all().empty()) << "the second user starts with an empty box";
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
    a->provider->arm(c.held);
    std::optional<QCoro::Task<bool>> started;
    if (c.before == Before::modified) {
      record->name = original;  // an edit that changes nothing but the status and time
      ASSERT_TRUE(await(cubit.updateRecord(record)).ok());
    } else {
      started.emplace(cubit.syncWithServer());
    }
    ASSERT_TRUE(quorvel::testing::waitUntil([&] { return a->provider->holding(); }));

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
    const bool stored = await(cubit.updateRecord(edit)).ok();
    a->provider->release();
    ASSERT_TRUE(stored);
    ASSERT_TRUE(quorvel::testing::waitUntil(idle, 60000));

    Records mine;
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
      if ((r->name == original || r->name == edited) && !r->isDeleted) {
        ++live;
        EXPECT_EQ(r->name, edited);
        EXPECT_EQ(r->newDriveDesignData->driveRSpeed, 1750);
      }
    }
    EXPECT_EQ(live, 1) << "the service holds the project once, in its newer version";
  }
}

}  // namespace
}  // namespace quorvel

namespace quorvel {
namespace {

// A machine's clock for the synchronisation (edit times, sync bookkeeping): the service's time
// plus a skew.
void skewClock(Machine& m, const std::int64_t& serviceNow, std::int64_t skew) {
  m.service->setClock([&serviceNow, skew] { return serviceNow + skew; });
}

// Signs the machine out and in as the account of `email`, as the application does: the session
// goes, the signed-out user's box is let go, then the next account signs in and its box opens.
void switchAccount(Machine& m, const std::string& email, const std::string& userId) {
  m.vyrd->authenticationManager().clearStore();
  m.repo->closeRepo();
  m.vyrd->authenticationManager().authenticateUser({email, vyrd::testing::kPassword});
  m.repo->initializeRepo(userId, kBoxKey);
}

// How many drive-history calls the service has had since the count was started.
std::int64_t driveHistoryCalls(qv_testing::EmulatorProcess& emulator) {
  return emulator.control("GET", "/_emulator/faults").at("calls").get<std::int64_t>();
}

// The account's live records at the service, by id.
std::map<std::string, std::shared_ptr<DriveHistoryEntity>> liveAt(Machine& m) {
  Records list;
  m.provider->getHistoryList(list, 0);
  std::map<std::string, std::shared_ptr<DriveHistoryEntity>> out;
  for (auto& r : list) {
    if (!r->isDeleted) out[r->historyId] = r;
  }
  return out;
}

DriveHistoryEntity aDesign() {
  quorvel::testing::DesignOnScreen on;
  on.design.driveRSpeed = 1750;
  on.design.driveNSpeed = 875;
  on.design.engineLoad = 10;
  on.beltCodes = {3, 7};
  on.design.fieldToUnitMap = FieldUnitMap{{DriveSpecField::load, Unit::kilowatt}};
  return on.record();
}

// Two machines of one account, one clock an hour fast and the other an hour slow, create, edit
// and delete projects in a seeded random order while the service fails now and then, before
// storing a change (5xx) or after it (the answer lost). After every step the test follows each
// edit and deletion until it reaches the service or gives way to a change that reached the
// service first (made elsewhere after the version the edit was based on); anything else is a
// lost edit. At the end both stores hold exactly the service's live records, each project once,
// under the name of the edit that won and with the description each machine gave it.
//
// The harsher run adds: creates the client gives up on that land at the service steps later,
// restarts right after a step (whose answers may have been lost before they were written),
// deletions of projects whose create is still on its way, updates of projects the other machine
// has just deleted, and saves pressed again and again while the local store fails.
//
// The third run adds: records no client could read, stored at the service and deleted there
// steps later; deletions of projects whose create was given up on, where that create lands just
// before the claiming create and the claim is refused for a passing reason (429, 408); projects
// deleted on one machine before their create was confirmed while the other renames them; the
// service clock set back by up to an hour, or by two to six hours, while a project is created
// (and set forward again before anything else is changed, since edits stamped by a clock set back
// cannot be ordered by time); a save retried from new dialogs of the same results while the local
// store fails; records nested too deeply, badly encoded or too large, added and deleted by
// another client; a sign-out and a sign-in to a second account while a request of the
// synchronisation is on its way (then back), after which nothing of the run reached the second
// account; another row of the same results saved after one whose local write failed, which is a
// project of its own; copies of a project pressed again in new dialogs while the local store
// fails, which leave one copy at the service; a save whose create is on its way while the user
// signs in to the second account; and a machine that comes back minutes or hours after the
// service's clock was set back by an hour or more. A save whose local write fails sends nothing
// and says so.
//
// Every added fault kind is reached whatever the seed: each is given a step of its own, chosen
// by the seed, and the other steps draw theirs.
void DriveHistorySyncTest::soak(bool harsher, int steps, bool unreadableAndRefusals) {
  std::int64_t serviceNow = emulator.now();
  auto tick = [&] {
    serviceNow += 10;
    emulator.setClock(serviceNow);
  };
  tick();
  Machine* machines[] = {a.get(), b.get()};
  const std::int64_t skews[] = {3600, -3600};
  std::unique_ptr<DriveHistoryCubit> cubits[2];
  auto start = [&](int who) {
    skewClock(*machines[who], serviceNow, skews[who]);
    cubits[who] =
        std::make_unique<DriveHistoryCubit>(*machines[who]->service, *machines[who]->store);
  };
  start(0);
  start(1);
  auto settle = [&] {
    ASSERT_TRUE(quorvel::testing::waitUntil(
        [&] {
          return !cubits[0]->isSyncing() && !cubits[1]->isSyncing() &&
                 !a->service->isSyncRunning() && !b->service->isSyncRunning();
        },
        120000));
  };
  auto tagOf = [](const std::string& name) { return name.substr(0, name.find(' ')); };

  // An edit or deletion not yet seen at the service. base: the service time of the version it
  // was made on (0 for a project the service has not confirmed).
  struct Pending {
    std::string name;  // empty: a deletion
    std::int64_t base = 0;
  };
  std::map<std::string, Pending> pending[2];        // by tag
  std::map<std::string, std::string> described[2];  // tag -> the description set there
  std::map<std::string, std::string> expectedName;  // tag -> the name that must win
  std::set<std::string> deleted;                    // tags whose deletion reached the service

  // The service's records by tag; a tag live twice is an extra copy.
  auto observe = [&]() {
    std::map<std::string, std::shared_ptr<DriveHistoryEntity>> byTag;
    for (auto& [id, record] : liveAt(*a)) {
      if (!record->unreadableReason.empty()) continue;
      EXPECT_TRUE(byTag.emplace(tagOf(record->name), record).second)
          << "twice at the service: " << record->name;
    }
    return byTag;
  };
  auto localOf = [&](Machine* m, const std::string& tag) -> std::shared_ptr<DriveHistoryEntity> {
    for (auto& r : m->all()) {
      if (tagOf(r->name) == tag) return r;
    }
    return nullptr;
  };
  auto check = [&](int step) {
    const auto atService = observe();
    for (int who = 0; who < 2; ++who) {
      for (auto it = pending[who].begin(); it != pending[who].end();) {
        const auto& [tag, p] = *it;
        const auto there = atService.find(tag);
        const auto local = localOf(machines[who], tag);
        const bool stillPending = local && local->syncStatus != "synced";
        if (p.name.empty() ? there == atService.end()
                           : there != atService.end() && there->second->name == p.name) {
          if (p.name.empty()) {
            deleted.insert(tag);
          } else {
            expectedName[tag] = p.name;
          }
          it = pending[who].erase(it);
        } else if (stillPending) {
          ++it;
        } else {
          // Given way: only to a version the service took after the edit's base (for a project
          // whose create was never confirmed, the version that create stored).
          const bool newer =
              there != atService.end() && there->second->lastModificationDate >
                                              (p.base > 0 ? p.base : there->second->dateOfCreation);
          EXPECT_TRUE(newer || (there == atService.end() && deleted.count(tag)))
              << "step " << step << ": lost " << (p.name.empty() ? "deletion of " : "edit ") << tag
              << " " << p.name;
          it = pending[who].erase(it);
        }
      }
    }
    // Nothing changes a project at the service but an edit that was made.
    for (const auto& [tag, record] : atService) {
      if (!expectedName.count(tag)) expectedName[tag] = record->name;
      EXPECT_EQ(record->name, expectedName[tag]) << "step " << step << ": changed by no edit";
    }
  };

  // Creates given up on by the client, still on their way to the service.
  struct InFlight {
    DriveHistoryEntity sent;
    std::string clientRecordId;
  };
  std::mutex inFlightMutex;
  std::vector<InFlight> inFlight;
  auto landOne = [&](std::size_t at) {
    InFlight late;
    {
      std::lock_guard lock(inFlightMutex);
      late = inFlight.at(at);
      inFlight.erase(inFlight.begin() + static_cast<std::ptrdiff_t>(at));
    }
    a->provider->DriveHistoryProvider::saveDriveDesignRecord(late.sent, late.clientRecordId);
  };

  const QByteArray seedText = qgetenv("QV_SOAK_SEED");
  const std::uint32_t seed = seedText.isEmpty() ? 20261216u : seedText.toUInt();
  std::mt19937 random(seed);
  enum Fault : int {
    // harsher
    lateCreateArmed,
    lateCreateLanded,
    deletedElsewhere,
    failedLocalWrite,
    restart,
    // unreadableAndRefusals
    unreadableRecord,
    refusedClaim,
    editElsewhereOfUnconfirmedDeletion,
    clockStepBack,
    saveRetriedFromNewDialog,
    deepRecord,
    badlyEncodedRecord,
    oversizedRecord,
    accountSwitch,
    clockSetBackByHours,
    anotherRowAfterAFailedWrite,
    copiesRetriedWhileTheStoreFails,
    saveHeldAcrossAccountSwitch,
    lateReturnAfterClockStep,
    kFaultKinds
  };
  const int kinds = unreadableAndRefusals ? kFaultKinds : harsher ? unreadableRecord : 0;
  // Drawn below `drawn`; past the kinds in play, a plain step.
  const int drawn = unreadableAndRefusals ? kFaultKinds + 3 : 8;
  std::vector<int> forced(static_cast<std::size_t>(steps), -1);
  {
    std::mt19937 scheduler(seed + 1);
    std::vector<int> at(static_cast<std::size_t>(steps));
    std::iota(at.begin(), at.end(), 0);
    std::shuffle(at.begin(), at.end(), scheduler);
    for (int kind = 0; kind < kinds && kind < steps; ++kind) {
      forced[static_cast<std::size_t>(at[static_cast<std::size_t>(kind)])] = kind;
    }
  }
  int harshSteps[kFaultKinds] = {};
  int copiesRetried = 0;
  // A save whose local write failed: nothing was sent, and its message says so.
  auto expectNotSent = [&](const SaveProjectState& state, const std::string& tag, int step) {
    EXPECT_EQ(state.kind, SaveProjectState::Kind::failed) << "step " << step;
    EXPECT_NE(state.message.find("nothing was sent"), std::string::npos)
        << "step " << step << ": " << state.message;
    EXPECT_EQ(observe().count(tag), 0u) << "step " << step << ": sent though not stored: " << tag;
  };
  // Tags of saves that were never stored: live nowhere, as a deleted project.
  auto neverSaved = [&](const std::string& tag) { deleted.insert(tag); };
  const std::string secondEmail = "soak.second@example.com";
  registerUser(secondEmail);
  Machine second(emulator, secondEmail);
  second.saveOffline("Second account's");
  second.sync();
  // After the service's clock moved by hours a session has run out: every machine signs in again.
  auto signInAgain = [&] {
    for (Machine* each : {a.get(), b.get()}) {
      each->vyrd->authenticationManager().authenticateUser({kEmail, vyrd::testing::kPassword});
    }
    second.vyrd->authenticationManager().authenticateUser({secondEmail, vyrd::testing::kPassword});
  };
  std::vector<std::string> unreadableIds;  // stored at the service and not yet deleted
  int deletedElsewhereUpdates = 0;
  int nextTag = 0;
  auto create = [&](int who) {
    const std::string tag = "T" + std::to_string(nextTag++);
    machines[who]->saveOffline(tag, "d-" + tag);
    described[who][tag] = "d-" + tag;
    pending[who][tag] = Pending{tag, 0};
  };
  for (int i = 0; i < 4; ++i) {
    for (int who = 0; who < 2; ++who) create(who);
  }
  for (int step = 0; step < steps; ++step) {
    tick();
    const int who = static_cast<int>(random() % 2);
    Machine* m = machines[who];
    DriveHistoryCubit* cubit = cubits[who].get();
    const int fault = static_cast<int>(random() % 5);
    if (fault == 0) {
      emulator.setFaults({{"serverErrorStatus", 503},
                          {"serverErrorCount", static_cast<int>(1 + random() % 3)},
                          {"pathContains", "/drive-history"}});
    } else if (fault <= 2) {
      // After the service stored it: the listing, a create, an update or a deletion.
      emulator.setFaults({{"dropAnswerOnCall", static_cast<int>(1 + random() % 3)},
                          {"pathContains", "/drive-history"}});
    }
    int harsh = -1;
    if (harsher) harsh = static_cast<int>(random() % static_cast<unsigned>(drawn));
    if (harsh >= kinds) harsh = -1;
    if (forced[static_cast<std::size_t>(step)] >= 0) harsh = forced[static_cast<std::size_t>(step)];
    if (harsh >= 0) ++harshSteps[harsh];
    if (harsh >= unreadableRecord) emulator.clearFaults();  // each of these makes its own
    if (harsh == lateCreateArmed) {
      // The next create this machine sends is given up on; it lands some steps later.
      m->provider->beforeCreate = [&](const DriveHistoryEntity& sent,
                                      const std::optional<std::string>& clientRecordId) {
        std::lock_guard lock(inFlightMutex);
        inFlight.push_back(InFlight{detachedCopy(sent), clientRecordId.value_or("")});
        throw std::runtime_error("Timeout was reached");
      };
    }
    const int action = static_cast<int>(random() % 10);
    if (harsh == deletedElsewhere) {
      // Both machines hear of everything first, so that the project is synced on both sides
      // whichever calls this step's fault would have hit.
      emulator.clearFaults();
      for (auto& each : cubits) await(each->syncWithServer());
      settle();
    }
    auto live = await(m->service->loadNonDeletedRecords());
    if (harsh == deletedElsewhere && !live.empty()) {
      // The other machine deletes a project this one edits before it hears of the deletion.
      auto record = live[random() % live.size()];
      const std::string tag = tagOf(record->name);
      Machine* other = machines[1 - who];
      auto there = localOf(other, tag);
      if (there && there->syncStatus == "synced" && record->syncStatus == "synced") {
        ++deletedElsewhereUpdates;
        pending[1 - who][tag] = Pending{"", there->lastSyncedAt};
        EXPECT_TRUE(await(cubits[1 - who]->deleteRecord(there)).ok());
        settle();
        record->name = tag + " e" + std::to_string(step);
        record->description = "d-" + tag + "-e" + std::to_string(step);
        described[who][tag] = record->description;
        pending[who][tag] = Pending{record->name, record->lastSyncedAt};
        const Result<void> updated = await(cubit->updateRecordAndConfirm(record));
        if (!updated.ok()) {
          EXPECT_EQ(updated.failure().kind, FailureKind::notFound) << updated.failure().message;
          EXPECT_EQ(observe().count(tag), 0u) << "said deleted elsewhere, but it is not";
          deleted.insert(tag);
        }
      }
    } else if (harsh == failedLocalWrite) {
      // A save whose local write fails, pressed up to three times, then once more when the
      // store works again. (The service works: what it holds is read in between.)
      emulator.clearFaults();
      const std::string tag = "T" + std::to_string(nextTag++);
      BeltResultRepo results(*m->zelq, *m->vyrd);
      SaveProjectCubit save(results, *m->repo, tag, "d-" + tag, false);
      m->repo->initializeRepo("unreadable", "not-a-key");
      const int presses = static_cast<int>(1 + random() % 3);
      for (int press = 0; press < presses; ++press) {
        await(save.saveProject(tag, "d-" + tag, aDesign()));
        expectNotSent(save.state(), tag, step);
      }
      m->repo->initializeRepo(kUserId, kBoxKey);
      await(save.saveProject(tag, "d-" + tag, aDesign()));
      EXPECT_EQ(save.state().kind, SaveProjectState::Kind::saved) << save.state().message;
      described[who][tag] = "d-" + tag;
      pending[who][tag] = Pending{tag, 0};
    } else if (harsh == unreadableRecord) {
      if (unreadableIds.empty() || random() % 2 == 0) {
        const char* bodies[] = {
            R"({"name":"unreadable","driveType":"TWO_PULLEY","selectedBelt":[3],)"
            R"("driveDesignInputs":[1]})",
            R"({"name":"unreadable","selectedBelt":"3","driveDesignInputs":{}})",
            R"({"name":"unreadable","isDeleted":"no","driveDesignInputs":{"load":1e400}})",
        };
        unreadableIds.push_back(emulator.storeRawRecord(kEmail, bodies[random() % 3]));
      } else {
        const std::size_t at = random() % unreadableIds.size();
        a->provider->deleteDriveDesignRecord(unreadableIds[at]);
        unreadableIds.erase(unreadableIds.begin() + static_cast<std::ptrdiff_t>(at));
      }
      EXPECT_TRUE(await(cubit->syncWithServer())) << "step " << step << ": an unreadable record";
    } else if (harsh == deepRecord || harsh == badlyEncodedRecord || harsh == oversizedRecord) {
      // Another client adds a record of this kind, or deletes one of those it added.
      if (unreadableIds.empty() || random() % 2 == 0) {
        std::string name = R"("unreadable")";
        std::string inputs = "{}";
        if (harsh == deepRecord) {
          const auto levels = static_cast<std::size_t>(64 + random() % 5000);
          inputs = R"({"x":)" + std::string(levels, '[') + std::string(levels, ']') + "}";
        } else if (harsh == badlyEncodedRecord) {
          name = random() % 2 == 0 ? R"("unreadable \ud83d")" : "\"unreadable \xff\"";
        } else {
          name = '"' + std::string(random() % 2 == 0 ? 300'000 : 600'000, 'u') + '"';
        }
        unreadableIds.push_back(emulator.storeRawRecord(
            kEmail, R"({"name":)" + name +
                        R"(,"driveType":"TWO_PULLEY","solutionType":"NEW_DRIVE_DESIGN",)"
                        R"("selectedBelt":[3],"driveDesignInputs":)" +
                        inputs + "}"));
      } else {
        const std::size_t at = random() % unreadableIds.size();
        a->provider->deleteDriveDesignRecord(unreadableIds[at]);
        unreadableIds.erase(unreadableIds.begin() + static_cast<std::ptrdiff_t>(at));
      }
      EXPECT_TRUE(await(cubit->syncWithServer()))
          << "step " << step << ": a record of kind " << harsh;
      EXPECT_TRUE(await(cubits[1 - who]->syncWithServer()));
    } else if (harsh == accountSwitch) {
      // The user signs out while a request of the synchronisation is on its way (the listing, or
      // the create of a project saved just now) and signs in to the second account; later back.
      create(who);
      const bool upload = random() % 2 == 0;
      m->provider->arm(upload ? HeldProvider::Call::upload : HeldProvider::Call::listing);
      QCoro::Task<bool> run = m->service->syncWithServer();
      ASSERT_TRUE(quorvel::testing::waitUntil([&] { return m->provider->holding(); }, 60000))
          << "step " << step;
      switchAccount(*m, secondEmail, "user-2");
      emulator.setFaults({{"pathContains", "/drive-history/"}});  // counts from here
      m->provider->release();
      EXPECT_TRUE(quorvel::testing::waitForFailure(run)) << "step " << step;
      EXPECT_EQ(driveHistoryCalls(emulator), 0)
          << "step " << step << ": sent as the second account";
      emulator.clearFaults();
      Records atSecond;
      second.provider->getHistoryList(atSecond, 0);
      ASSERT_EQ(atSecond.size(), 1u) << "step " << step << ": reached the second account";
      EXPECT_EQ(atSecond[0]->name, "Second account's");
      EXPECT_TRUE(m->all().empty()) << "step " << step;
      switchAccount(*m, kEmail, kUserId);
    } else if (harsh == refusedClaim || harsh == editElsewhereOfUnconfirmedDeletion) {
      // A project saved here whose create is given up on: for 6 it is deleted here, its create
      // lands just before the claiming create and the claim is refused for a passing reason; for
      // 7 the create lands at once, the other machine renames the project, and this one deletes
      // it before its next synchronisation (the rename wins).
      // Everything else is sent first, so that the creates held below are this project's.
      for (auto& each : cubits) await(each->syncWithServer());
      settle();
      const std::string tag = "T" + std::to_string(nextTag++);
      auto record = m->saveOffline(tag, "d-" + tag);
      described[who][tag] = "d-" + tag;
      const DriveHistoryEntity firstAttempt = detachedCopy(*record);
      m->provider->beforeCreate = [&, firstAttempt](const DriveHistoryEntity&,
                                                    const std::optional<std::string>&) {
        if (harsh == editElsewhereOfUnconfirmedDeletion) {
          a->provider->DriveHistoryProvider::saveDriveDesignRecord(firstAttempt,
                                                                   firstAttempt.historyId);
        }
        throw std::runtime_error("Timeout was reached");
      };
      await(cubit->syncWithServer());
      settle();
      m->provider->beforeCreate = nullptr;
      if (harsh == editElsewhereOfUnconfirmedDeletion) {
        Machine* other = machines[1 - who];
        await(cubits[1 - who]->syncWithServer());
        settle();
        auto there = localOf(other, tag);
        ASSERT_TRUE(there) << "step " << step;
        there->name = tag + " r" + std::to_string(step);
        pending[1 - who][tag] = Pending{there->name, there->lastSyncedAt};
        tick();
        EXPECT_TRUE(await(cubits[1 - who]->updateRecord(there)).ok());
        settle();
        tick();
      } else {
        const int status = random() % 2 == 0 ? 429 : 408;
        m->provider->beforeCreate = [&, firstAttempt, status](const DriveHistoryEntity&,
                                                              const std::optional<std::string>&) {
          a->provider->DriveHistoryProvider::saveDriveDesignRecord(firstAttempt,
                                                                   firstAttempt.historyId);
          emulator.setFaults({{"serverErrorStatus", status},
                              {"serverErrorCount", 1},
                              {"pathContains", "/drive-history"}});
        };
      }
      auto local = localOf(m, tag);
      ASSERT_TRUE(local) << "step " << step;
      pending[who][tag] = Pending{"", 0};
      EXPECT_TRUE(await(cubit->deleteRecord(local)).ok());
    } else if (harsh == clockStepBack || harsh == clockSetBackByHours) {
      // The service clock set back (by up to an hour, or by two to six hours) while a project is
      // created and synchronised everywhere (both machines have sent their changes first).
      for (auto& each : cubits) await(each->syncWithServer());
      settle();
      const std::int64_t back = harsh == clockStepBack
                                    ? static_cast<std::int64_t>(100 + random() % 3400)
                                    : static_cast<std::int64_t>(3600 * (2 + random() % 5));
      emulator.setClock(serviceNow - back);
      create(who);
      EXPECT_TRUE(await(cubit->syncWithServer()));
      settle();
      EXPECT_TRUE(await(cubits[1 - who]->syncWithServer()));
      settle();
      emulator.setClock(serviceNow);
      EXPECT_TRUE(localOf(machines[1 - who], "T" + std::to_string(nextTag - 1)))
          << "step " << step << ": a project stamped before the last pull never arrived";
    } else if (harsh == saveRetriedFromNewDialog) {
      // Save of one design pressed in new dialogs of the same results while the local store
      // fails, then once more when it works again: one project.
      const std::string tag = "T" + std::to_string(nextTag++);
      BeltResultRepo results(*m->zelq, *m->vyrd);
      m->repo->initializeRepo("unreadable", "not-a-key");
      const int dialogs = static_cast<int>(1 + random() % 3);
      for (int dialog = 0; dialog < dialogs; ++dialog) {
        SaveProjectCubit save(results, *m->repo, tag, "d-" + tag, false);
        await(save.saveProject(tag, "d-" + tag, aDesign()));
        expectNotSent(save.state(), tag, step);
      }
      m->repo->initializeRepo(kUserId, kBoxKey);
      SaveProjectCubit save(results, *m->repo, tag, "d-" + tag, false);
      await(save.saveProject(tag, "d-" + tag, aDesign()));
      EXPECT_EQ(save.state().kind, SaveProjectState::Kind::saved) << save.state().message;
      described[who][tag] = "d-" + tag;
      pending[who][tag] = Pending{tag, 0};
    } else if (harsh == anotherRowAfterAFailedWrite) {
      // One project saved while the local store fails, then another of the same design from a
      // new dialog (pressed once or twice): neither is sent. Once the store works, the second is
      // saved again, and the first one now and then: each a project of its own.
      const std::string first = "T" + std::to_string(nextTag++);
      const std::string second = "T" + std::to_string(nextTag++);
      BeltResultRepo results(*m->zelq, *m->vyrd);
      m->repo->initializeRepo("unreadable", "not-a-key");
      {
        SaveProjectCubit save(results, *m->repo, first, "d-" + first, false);
        await(save.saveProject(first, "d-" + first, aDesign()));
        expectNotSent(save.state(), first, step);
      }
      const int presses = static_cast<int>(1 + random() % 2);
      for (int press = 0; press < presses; ++press) {
        SaveProjectCubit save(results, *m->repo, second, "d-" + second, false);
        await(save.saveProject(second, "d-" + second, aDesign()));
        expectNotSent(save.state(), second, step);
      }
      m->repo->initializeRepo(kUserId, kBoxKey);
      std::vector<std::string> again = {second};
      if (random() % 2 == 0) {
        again.push_back(first);
      } else {
        neverSaved(first);
      }
      for (const auto& tag : again) {
        SaveProjectCubit save(results, *m->repo, tag, "d-" + tag, false);
        await(save.saveProject(tag, "d-" + tag, aDesign()));
        EXPECT_EQ(save.state().kind, SaveProjectState::Kind::saved) << save.state().message;
        described[who][tag] = "d-" + tag;
        pending[who][tag] = Pending{tag, 0};
      }
    } else if (harsh == saveHeldAcrossAccountSwitch) {
      // Save pressed, and while its create is on its way the user signs out and in to the second
      // account (later back): nothing of it reaches the second account, here or at the service;
      // the project stays with this account and goes out with its next synchronisation.
      const std::string tag = "T" + std::to_string(nextTag++);
      BeltResultRepo results(*m->provider);
      SaveProjectCubit save(results, *m->repo, tag, "d-" + tag, false);
      m->provider->arm(HeldProvider::Call::save);
      QCoro::Task<> request = save.saveProject(tag, "d-" + tag, aDesign());
      ASSERT_TRUE(quorvel::testing::waitUntil([&] { return m->provider->holding(); }, 60000))
          << "step " << step;
      switchAccount(*m, secondEmail, "user-2");
      emulator.setFaults({{"pathContains", "/drive-history/"}});  // counts from here
      m->provider->release();
      await(std::move(request));
      EXPECT_EQ(driveHistoryCalls(emulator), 0)
          << "step " << step << ": a save sent as the second account";
      emulator.clearFaults();
      EXPECT_EQ(save.state().kind, SaveProjectState::Kind::failed) << "step " << step;
      Records atSecond;
      second.provider->getHistoryList(atSecond, 0);
      ASSERT_EQ(atSecond.size(), 1u) << "step " << step << ": reached the second account";
      EXPECT_TRUE(m->all().empty()) << "step " << step;
      switchAccount(*m, kEmail, kUserId);
      described[who][tag] = "d-" + tag;
      pending[who][tag] = Pending{tag, 0};
    } else if (harsh == lateReturnAfterClockStep) {
      // This machine is off while the service's clock is set back by an hour or more and the
      // other machine creates a project just after the step; it comes back minutes or hours
      // later (its own clock right all along) and hears of that project.
      for (auto& each : cubits) await(each->syncWithServer());
      settle();
      const auto back = static_cast<std::int64_t>(3700 + random() % (5 * 3600));
      const auto later = static_cast<std::int64_t>(120 + random() % (8 * 3600));
      emulator.setClock(serviceNow - back);
      signInAgain();
      create(1 - who);
      const std::string made = "T" + std::to_string(nextTag - 1);
      EXPECT_TRUE(await(cubits[1 - who]->syncWithServer())) << "step " << step;
      settle();
      serviceNow += later;  // the machines' clocks move on with it
      emulator.setClock(serviceNow - back);
      signInAgain();
      EXPECT_TRUE(await(cubit->syncWithServer())) << "step " << step;
      settle();
      EXPECT_TRUE(localOf(m, made)) << "step " << step << ": set back by " << back
                                    << " s, back after " << later << " s, never arrived";
      emulator.setClock(serviceNow);
      signInAgain();
    } else if (harsh == copiesRetriedWhileTheStoreFails) {
      // Copy of a project pressed in new dialogs (the dashboard's, the history's) while the
      // local store fails, then once more when it works again: one copy at the service.
      if (live.empty()) {
        create(who);
        live = await(m->service->loadNonDeletedRecords());
      }
      {
        const auto source = live[random() % live.size()];
        const std::string tag = "T" + std::to_string(nextTag++);
        const std::string name = tag + " copy of " + tagOf(source->name);
        BeltResultRepo results(*m->zelq, *m->vyrd);
        m->repo->initializeRepo("unreadable", "not-a-key");
        const int dialogs = static_cast<int>(1 + random() % 3);
        for (int dialog = 0; dialog < dialogs; ++dialog) {
          SaveProjectCubit copy(results, *m->repo, name, "d-" + tag, false);
          await(copy.saveCopyProject(source, name, "d-" + tag));
          expectNotSent(copy.state(), tag, step);
        }
        m->repo->initializeRepo(kUserId, kBoxKey);
        SaveProjectCubit copy(results, *m->repo, name, "d-" + tag, false);
        await(copy.saveCopyProject(source, name, "d-" + tag));
        EXPECT_EQ(copy.state().kind, SaveProjectState::Kind::saved) << copy.state().message;
        described[who][tag] = "d-" + tag;
        pending[who][tag] = Pending{name, 0};
        ++copiesRetried;
      }
    } else if (action < 4 && !live.empty()) {
      auto record = live[random() % live.size()];
      const std::string tag = tagOf(record->name);
      record->name = tag + " e" + std::to_string(step);
      record->description = "d-" + tag + "-e" + std::to_string(step);
      described[who][tag] = record->description;
      const std::int64_t base = record->syncStatus == "created" ? 0 : record->lastSyncedAt;
      pending[who][tag] = Pending{record->name, base};
      EXPECT_TRUE(await(cubit->updateRecord(record)).ok());
    } else if (action < 5 && !live.empty()) {
      auto record = live[random() % live.size()];
      const std::int64_t base = record->syncStatus == "created" ? 0 : record->lastSyncedAt;
      pending[who][tagOf(record->name)] = Pending{"", base};
      EXPECT_TRUE(await(cubit->deleteRecord(record)).ok());
    } else if (action < 7) {
      create(who);
    } else {
      await(cubit->syncWithServer());
    }
    settle();
    emulator.clearFaults();
    m->provider->beforeCreate = nullptr;
    if (harsh == lateCreateLanded) {
      std::size_t waiting = 0;
      {
        std::lock_guard lock(inFlightMutex);
        waiting = inFlight.size();
      }
      if (waiting > 0) landOne(random() % waiting);
    }
    if (harsh == restart) {
      // Killed after this step: what the machine knows is what it had stored.
      cubits[who].reset();
      m->reopen();
      start(who);
    }
    check(step);
  }
  while (true) {
    {
      std::lock_guard lock(inFlightMutex);
      if (inFlight.empty()) break;
    }
    landOne(0);
  }
  for (const auto& id : unreadableIds) a->provider->deleteDriveDesignRecord(id);
  for (int round = 0; round < 3; ++round) {
    tick();
    for (auto& cubit : cubits) EXPECT_TRUE(await(cubit->syncWithServer()));
    check(steps + round);
  }
  if (harsher) {
    // The seed reaches every added fault.
    for (int kind = 0; kind < kinds; ++kind) EXPECT_GT(harshSteps[kind], 0) << kind;
    // The answer itself is held by AnUpdateOfAProjectDeletedElsewhereSaysSoAndSettles.
    EXPECT_GT(deletedElsewhereUpdates, 0);
    if (unreadableAndRefusals) {
      EXPECT_GT(copiesRetried, 0);
    }
  }
  for (int who = 0; who < 2; ++who) {
    EXPECT_TRUE(pending[who].empty()) << pending[who].size() << " changes never settled";
  }

  std::map<std::string, std::string> atService;  // id -> name
  for (auto& [id, record] : liveAt(*a)) {
    EXPECT_TRUE(record->unreadableReason.empty()) << "an unreadable record was left";
    atService[id] = record->name;
  }
  for (auto& cubit : cubits) EXPECT_EQ(cubit->state().unreadableRecordCount, 0u);
  for (int who = 0; who < 2; ++who) {
    std::map<std::string, std::string> local;
    for (auto& record : machines[who]->all()) {
      EXPECT_EQ(record->syncStatus, "synced") << record->name;
      EXPECT_TRUE(local.emplace(record->historyId, record->name).second) << record->name;
      const std::string tag = tagOf(record->name);
      EXPECT_EQ(record->name, expectedName[tag]);
      const auto given = described[who].find(tag);
      EXPECT_EQ(record->description, given == described[who].end() ? "" : given->second)
          << record->name;
    }
    EXPECT_EQ(local, atService);
  }
  for (int tag = 0; tag < nextTag; ++tag) {
    const std::string t = "T" + std::to_string(tag);
    bool live = false;
    for (auto& [id, name] : atService) live |= tagOf(name) == t;
    EXPECT_EQ(live, !deleted.count(t)) << t;
  }
}

TEST_F(DriveHistorySyncTest, SoakTwoMachinesWithFaultsSkewedClocksAndLostAnswers) {
  soak(false, 30);
}

TEST_F(DriveHistorySyncTest, SoakWithLateCreatesRestartsDeletionsElsewhereAndFailedLocalWrites) {
  soak(true, 40);
}

TEST_F(DriveHistorySyncTest,
       SoakWithUnreadableRecordsRefusedClaimsEditsOfDeletionsClockStepsRetriesAndAccountSwitches) {
  soak(true, 60, true);
}

}  // namespace
}  // namespace quorvel

namespace quorvel {
namespace {

TEST_F(DriveHistorySyncTest, CubitRebuildsARecordFromTheDesignAndFactorStates) {
  DriveHistoryCubit cubit(*a->service, *a->store);
  DriveDesignState design;
  design.fieldToUnitMap = FieldUnitMap{{DriveSpecField::driveShaftSize, Unit::millimetre},
                                       {DriveSpecField::load, Unit::kilowatt},
                                       {DriveSpecField::centerDistance, Unit::millimetre}};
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
  existing->solutionType = "EXISTING_DRIVE_DESIGN";
  design.driveDesignType = DriveDesignType::existingTwoPulleyVBelt;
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
  EXPECT_EQ(e.driveDiameterUnit, std::optional<std::string>(""));
  ASSERT_TRUE(quorvel::testing::waitUntil([&] { return !cubit.isSyncing(); }));
}

}  // namespace
}  // namespace quorvel

namespace quorvel {
namespace {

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

}  // namespace
}  // namespace quorvel

namespace quorvel {
namespace {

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

// A machine whose clock is an hour fast or slow gets every change made elsewhere, keeps its
// offline edits, and never overwrites a later change made elsewhere: what is compared are the
// service's own times only (the version a local edit was based on against the service's
// versions since). It restarts before it synchronises again, so that nothing it remembers of
// the session decides for it.
TEST_F(DriveHistorySyncTest, AClockAnHourOffChangesNoOutcome) {
  enum class Scenario { changeElsewhere, offlineEdit, offlineEditThenChangeElsewhere };
  struct Case {
    const char* label;
    std::int64_t skew;
    Scenario scenario;
    const char* expected;  // the project's name everywhere at the end
  };
  const Case cases[] = {
      {"fast clock gets a change made elsewhere", 3600, Scenario::changeElsewhere, "From A"},
      {"slow clock gets a change made elsewhere", -3600, Scenario::changeElsewhere, "From A"},
      {"fast clock keeps its offline edit", 3600, Scenario::offlineEdit, "From B"},
      {"slow clock keeps its offline edit", -3600, Scenario::offlineEdit, "From B"},
      {"fast clock does not overwrite a later change", 3600,
       Scenario::offlineEditThenChangeElsewhere, "From A"},
      {"slow clock does not overwrite a later change", -3600,
       Scenario::offlineEditThenChangeElsewhere, "From A"},
  };
  int account = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const std::string email = "skew-" + std::to_string(account++) + "@example.com";
    registerUser(email);
    Machine ma(emulator, email);
    Machine mb(emulator, email);
    std::int64_t serviceNow = emulator.now();
    auto advance = [&] {
      serviceNow += 10;
      emulator.setClock(serviceNow);
    };
    advance();
    skewClock(ma, serviceNow, 0);
    skewClock(mb, serviceNow, c.skew);
    auto editOn = [&](Machine& m, const std::string& name, bool offline) {
      DriveHistoryCubit cubit(*m.service, *m.store);
      auto record = m.byName("Project");
      ASSERT_TRUE(record);
      record->name = name;
      if (offline) {
        emulator.setFaults({{"serverErrorStatus", 503}, {"serverErrorCount", 100}});
      }
      ASSERT_TRUE(await(cubit.updateRecord(record)).ok());
      ASSERT_TRUE(quorvel::testing::waitUntil(
          [&] { return !cubit.isSyncing() && !m.service->isSyncRunning(); }, 60000));
      emulator.clearFaults();
    };

    ma.saveOffline("Project");
    ma.sync();
    advance();
    mb.sync();
    ASSERT_TRUE(mb.byName("Project"));
    advance();
    if (c.scenario == Scenario::changeElsewhere) {
      editOn(ma, "From A", false);
    } else {
      editOn(mb, "From B", true);
      advance();
      if (c.scenario == Scenario::offlineEditThenChangeElsewhere) {
        ma.sync();
        editOn(ma, "From A", false);
      }
    }
    advance();
    mb.reopen();
    skewClock(mb, serviceNow, c.skew);
    mb.sync();
    advance();
    ma.sync();

    const auto atService = liveAt(ma);
    ASSERT_EQ(atService.size(), 1u);
    EXPECT_EQ(atService.begin()->second->name, c.expected);
    for (Machine* m : {&ma, &mb}) {
      const auto local = m->all();
      ASSERT_EQ(local.size(), 1u);
      EXPECT_EQ(local[0]->name, c.expected);
      EXPECT_EQ(local[0]->syncStatus, "synced");
    }
    emulator.resetClock();
  }
}

// A box that was lost (its file gone) or emptied, or a stored time taken for another account's
// box, does not leave this machine without the account's projects: the next synchronisation
// pulls from the start. A new box stays due for that until a synchronisation has filled it, even
// across a restart with a project saved into it meanwhile.
TEST_F(DriveHistorySyncTest, ALostOrEmptiedBoxIsRefilledFromTheService) {
  enum class Loss { fileGone, emptied, fileGoneThenOfflineSaveAndRestart, otherAccountsTime };
  struct Case {
    const char* label;
    Loss loss;
    std::size_t expected;
  };
  const Case cases[] = {
      {"box file gone", Loss::fileGone, 2},
      {"box emptied", Loss::emptied, 2},
      {"box file gone, a save, a restart", Loss::fileGoneThenOfflineSaveAndRestart, 3},
      {"time of another account's box", Loss::otherAccountsTime, 2},
  };
  int account = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const std::string email = "refill-" + std::to_string(account++) + "@example.com";
    registerUser(email);
    Machine m(emulator, email);
    Machine other(emulator, email);
    std::int64_t serviceNow = emulator.now();
    emulator.setClock(serviceNow);
    skewClock(m, serviceNow, 0);
    m.saveOffline("First");
    m.sync();
    m.sync();
    if (c.loss == Loss::otherAccountsTime) {
      // A project made elsewhere while this machine used another account's box, whose pull
      // then lists something much newer.
      emulator.setClock(serviceNow += 100);
      other.saveOffline("Second");
      other.sync();
      m.service->initialize("user-2", kBoxKey);
      emulator.setClock(serviceNow += 1000);
      other.saveOffline("Elsewhere");
      other.sync();
      m.sync();
      m.service->initialize(kUserId, kBoxKey);
    } else {
      emulator.setClock(serviceNow += 100);
      other.saveOffline("Second");
      other.sync();
      m.sync();
      ASSERT_EQ(m.all().size(), 2u);
    }
    if (c.loss == Loss::emptied) {
      for (auto& r : m.all()) await(m.repo->removeDriveHistory(r));
    } else if (c.loss != Loss::otherAccountsTime) {
      const auto file = m.database->boxPath(std::string(DriveHistoryRepo::kBoxPrefix) + kUserId);
      m.service.reset();
      m.repo.reset();
      m.database.reset();
      ASSERT_TRUE(std::filesystem::remove(file));
      m.reopen();
      if (c.loss == Loss::fileGoneThenOfflineSaveAndRestart) {
        m.saveOffline("Saved meanwhile");
        m.reopen();
      }
    }
    m.sync();
    std::set<std::string> names;
    for (auto& r : m.all()) {
      if (r->name != "Elsewhere") names.insert(r->name);
    }
    EXPECT_EQ(names.size(), c.expected);
    EXPECT_TRUE(names.count("First") && names.count("Second"));
    emulator.resetClock();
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
    auto record = m.saveOffline("Doomed");
    const DriveHistoryEntity firstAttempt = detachedCopy(*record);
    // The create goes out and the client gives up waiting for it.
    m.provider->beforeCreate = [](const DriveHistoryEntity&, const std::optional<std::string>&) {
      throw std::runtime_error("Timeout was reached");
    };
    EXPECT_ANY_THROW(m.sync());
    // Deleted the way the history holder deletes a record the service never confirmed.
    record->syncStatus = "deleted";
    record->isDeleted = true;
    record->isSynced = false;
    await(m.repo->updateDriveHistory(record));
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
    auto record = m.saveOffline("Doomed");
    const DriveHistoryEntity firstAttempt = detachedCopy(*record);
    m.provider->beforeCreate = [](const DriveHistoryEntity&, const std::optional<std::string>&) {
      throw std::runtime_error("Timeout was reached");
    };
    EXPECT_ANY_THROW(m.sync());
    record->syncStatus = "deleted";
    record->isDeleted = true;
    record->isSynced = false;
    await(m.repo->updateDriveHistory(record));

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

// The service's clock set back (as a clock correction does): a project it stamps before the time
// the other computer's last pull left still reaches that computer (the whole account is listed
// once), and what is listed again changes nothing.
TEST_F(DriveHistorySyncTest, AServiceClockSetBackLosesNoRecord) {
  for (const std::int64_t back : {600, 3500}) {
    SCOPED_TRACE(back);
    const std::string email = "clock-back-" + std::to_string(back) + "@example.com";
    registerUser(email);
    Machine m(emulator, email);
    Machine other(emulator, email);
    std::int64_t serviceNow = emulator.now();
    emulator.setClock(serviceNow);
    m.saveOffline("Before");
    m.sync();
    other.sync();
    emulator.setClock(serviceNow += 20);
    auto edited = other.byName("Before");
    edited->name = "Edited";
    edited->syncStatus = "modified";
    edited->isSynced = false;
    await(other.repo->updateDriveHistory(edited));
    other.sync();
    m.sync();
    other.sync();
    const auto stamp = other.timestamp();

    emulator.setClock(serviceNow - back);
    m.saveOffline("After the step back");
    m.sync();
    QSignalSpy added(other.service.get(), &DriveHistoryService::addingPulledRecord);
    other.sync();
    EXPECT_EQ(added.count(), 1) << "only the new project is added";
    for (Machine* each : {&m, &other}) {
      std::set<std::string> names;
      for (auto& r : each->all()) {
        names.insert(r->name);
        EXPECT_EQ(r->syncStatus, "synced");
      }
      EXPECT_EQ(names, (std::set<std::string>{"Edited", "After the step back"}));
    }
    // Its start is now no later than the service's time as it told it, so that a clock set back
    // is not taken for one set back again on every pull until it passes the old start.
    ASSERT_TRUE(other.timestamp());
    EXPECT_LE(std::stoll(*other.timestamp()), serviceNow - back);
    EXPECT_LT(std::stoll(*other.timestamp()), std::stoll(stamp.value_or("0")));
    other.sync();
    m.sync();
    EXPECT_EQ(liveAt(m).size(), 2u);
    EXPECT_EQ(m.all().size(), 2u);
    EXPECT_EQ(other.all().size(), 2u);
    emulator.resetClock();
  }
}

}  // namespace
}  // namespace quorvel

namespace quorvel {
namespace {

// Account 1's synchronisation holds a request on its way (a create, an update, a deletion or the
// listing) while the user signs out and signs in as account 2. The request used to go out with
// account 2's session: account 1's project was stored in account 2 and shown there. Now nothing
// more of that run is sent, nothing reaches account 2's projects here or at the service, and
// the change goes out under account 1's session once it is signed in again.
TEST_F(DriveHistorySyncTest, ARequestHeldAcrossASwitchOfAccountGoesOutUnderNoOtherSession) {
  enum class Pending { created, modified, deleted, none };
  const struct {
    const char* label;
    Pending pending;
    HeldProvider::Call held;
  } cases[] = {
      {"a create", Pending::created, HeldProvider::Call::upload},
      {"an update", Pending::modified, HeldProvider::Call::upload},
      {"a deletion", Pending::deleted, HeldProvider::Call::deletion},
      {"the listing", Pending::none, HeldProvider::Call::listing},
  };
  const std::string secondEmail = "second.account@example.com";
  const std::string secondUser = "user-2";
  registerUser(secondEmail);
  Machine second(emulator, secondEmail);
  second.saveOffline("Second account's");
  second.sync();
  auto secondAtService = [&] {
    std::set<std::string> names;
    Records list;
    second.provider->getHistoryList(list, 0);
    for (auto& r : list) names.insert(r->name + (r->isDeleted ? " (deleted)" : ""));
    return names;
  };

  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    Machine m(emulator, kEmail);
    const std::string name = std::string("First account's, ") + c.label;
    auto record = m.saveOffline(name);
    if (c.pending != Pending::created) m.sync();
    if (c.pending == Pending::modified) {
      record->name = name + ", edited";
      record->syncStatus = "modified";
      record->isSynced = false;
    } else if (c.pending == Pending::deleted) {
      record->syncStatus = "deleted";
      record->isDeleted = true;
    }
    await(m.repo->updateDriveHistory(record));

    m.provider->arm(c.held);
    QCoro::Task<bool> run = m.service->syncWithServer();
    ASSERT_TRUE(quorvel::testing::waitUntil([&] { return m.provider->holding(); }));
    switchAccount(m, secondEmail, secondUser);
    emulator.setFaults({{"pathContains", "/drive-history/"}});  // counts from here
    m.provider->release();
    const std::exception_ptr failure = quorvel::testing::waitForFailure(run);
    EXPECT_TRUE(failure) << "the run stopped";
    EXPECT_EQ(driveHistoryCalls(emulator), 0) << "nothing went out under the second account";
    emulator.clearFaults();
    EXPECT_EQ(secondAtService(), (std::set<std::string>{"Second account's"}));
    EXPECT_TRUE(m.all().empty()) << "the second account's box here is untouched";

    // Signed in again as the first account, its change goes out under its own session.
    switchAccount(m, kEmail, kUserId);
    m.sync();
    const auto atFirst = service();
    if (c.pending == Pending::deleted) {
      ASSERT_TRUE(atFirst.count(name));
      EXPECT_TRUE(atFirst.at(name)->isDeleted);
    } else {
      const std::string sent = c.pending == Pending::modified ? name + ", edited" : name;
      ASSERT_TRUE(atFirst.count(sent));
      EXPECT_FALSE(atFirst.at(sent)->isDeleted);
    }
  }
  EXPECT_EQ(secondAtService(), (std::set<std::string>{"Second account's"}));
}

// The same account signs out and in again while its synchronisation holds a request on its way
// (the listing, or the create of a project saved offline). The records that run read belong to
// no box from then on; it used to go on with them, and each write stored a second copy of a
// project under its id beside the one the box holds (a pulled project renamed elsewhere was held
// twice), or, for the create, took the project for deleted while it was on its way, so that the
// next push deleted it at the service. Now that run stops, and the next one settles everything
// once.
TEST_F(DriveHistorySyncTest, TheSameAccountSigningInAgainDuringASynchronisationDoublesNothing) {
  enum class Held { listing, create };
  for (const Held held : {Held::listing, Held::create}) {
    SCOPED_TRACE(held == Held::listing ? "the listing" : "a create");
    const std::string email =
        std::string("again-") + (held == Held::listing ? "listing" : "create") + "@example.com";
    registerUser(email);
    Machine m(emulator, email);
    Machine other(emulator, email);
    other.saveOffline("Pump");
    other.sync();
    m.sync();  // pulled: held under an automatic key
    auto there = other.byName("Pump");
    there->name = "Pump, renamed elsewhere";
    there->syncStatus = "modified";
    there->isSynced = false;
    await(other.repo->updateDriveHistory(there));
    emulator.advanceClock(10);
    other.sync();
    if (held == Held::create) {
      m.sync();
      m.saveOffline("Fan");
    }

    m.provider->arm(held == Held::listing ? HeldProvider::Call::listing
                                          : HeldProvider::Call::upload);
    QCoro::Task<bool> run = m.service->syncWithServer();
    ASSERT_TRUE(quorvel::testing::waitUntil([&] { return m.provider->holding(); }));
    switchAccount(m, email, kUserId);
    m.provider->release();
    EXPECT_TRUE(quorvel::testing::waitForFailure(run)) << "the run stopped";

    m.sync();
    other.sync();
    std::multiset<std::string> names;
    for (auto& r : m.all()) {
      names.insert(r->name);
      EXPECT_EQ(r->syncStatus, "synced") << r->name;
    }
    const std::multiset<std::string> expected =
        held == Held::listing ? std::multiset<std::string>{"Pump, renamed elsewhere"}
                              : std::multiset<std::string>{"Pump, renamed elsewhere", "Fan"};
    EXPECT_EQ(names, expected);
    std::multiset<std::string> live;
    for (auto& [id, r] : liveAt(m)) live.insert(r->name);
    EXPECT_EQ(live, expected) << "at the service";
  }
}

// The service's clock set back by hours, past where the next pull of another machine starts:
// what is stamped from then on lies before that start. Such changes (a new project, a rename, a
// deletion) used to reach no other machine until "Recover projects"; each pull asked from an
// hour before its start. Now the machine notices from the service's own time that it went back
// past the start, lists the whole account once, and from then on pulls from before the
// service's time, so that later changes arrive without a full listing.
TEST_F(DriveHistorySyncTest, AServiceClockSetBackByHoursIsNoticedAndTheAccountPulledOnce) {
  for (const std::int64_t hours : {2, 6}) {
    SCOPED_TRACE(hours);
    const std::string email = "clock-hours-" + std::to_string(hours) + "@example.com";
    registerUser(email);
    Machine m(emulator, email);
    Machine other(emulator, email);
    std::int64_t serviceNow = emulator.now();
    emulator.setClock(serviceNow);
    m.saveOffline("Renamed");
    m.saveOffline("Deleted");
    m.saveOffline("Kept");
    m.sync();
    other.sync();
    emulator.setClock(serviceNow += 600);
    other.sync();

    const std::int64_t setBack = serviceNow - hours * 3600;
    emulator.setClock(setBack);
    m.saveOffline("New while set back");
    auto renamed = m.byName("Renamed");
    renamed->name = "Renamed while set back";
    renamed->syncStatus = "modified";
    renamed->isSynced = false;
    await(m.repo->updateDriveHistory(renamed));
    auto deleted = m.byName("Deleted");
    deleted->syncStatus = "deleted";
    deleted->isDeleted = true;
    await(m.repo->updateDriveHistory(deleted));
    m.sync();
    ASSERT_EQ(liveAt(m).size(), 3u);

    other.provider->takeListedSince();
    emulator.setClock(setBack + 10);
    other.sync();
    std::set<std::string> names;
    for (auto& r : other.all()) names.insert(r->name);
    EXPECT_EQ(names,
              (std::set<std::string>{"Kept", "Renamed while set back", "New while set back"}));
    const auto noticed = other.provider->takeListedSince();
    ASSERT_EQ(noticed.size(), 2u) << "the pull asked again, from the beginning";
    EXPECT_GT(noticed[0], setBack);
    EXPECT_EQ(noticed[1], 0);

    // Later changes, still under the clock set back, arrive without listing everything again.
    emulator.setClock(setBack + 20);
    m.saveOffline("Later");
    m.sync();
    emulator.setClock(setBack + 30);
    other.sync();
    EXPECT_TRUE(other.byName("Later"));
    const auto later = other.provider->takeListedSince();
    ASSERT_EQ(later.size(), 1u);
    EXPECT_GT(later[0], 0);
    EXPECT_LE(later[0], setBack + 30);
    for (Machine* each : {&m, &other}) {
      for (auto& r : each->all()) EXPECT_EQ(r->syncStatus, "synced") << r->name;
    }
    EXPECT_EQ(m.all().size(), other.all().size());
    emulator.resetClock();
  }
}

}  // namespace
}  // namespace quorvel
