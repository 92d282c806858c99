// Where a pull starts and whose session a request goes out under: machine clocks an hour off,
// the service's clock set back, a lost or emptied box, and switches of account during a
// synchronisation.
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <set>
#include <string>

#include "core/drive_history/drive_history_sync_fixture.h"
#include "quorvel/drive_history/repos/drive_history_service.h"
#include "quorvel/drive_history/state/drive_history_cubit.h"

namespace quorvel {
namespace {

using quorvel_test::await;
using quorvel_test::driveHistoryCalls;
using quorvel_test::DriveHistorySyncTest;
using quorvel_test::HeldProvider;
using quorvel_test::kBoxKey;
using quorvel_test::kEmail;
using quorvel_test::kUserId;
using quorvel_test::liveAt;
using quorvel_test::Machine;
using quorvel_test::Records;
using quorvel_test::skewClock;
using quorvel_test::switchAccount;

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
