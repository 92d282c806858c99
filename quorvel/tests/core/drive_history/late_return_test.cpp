// A computer that was off while the service's clock was set back: when it comes back, its first
// synchronisation brings every change made elsewhere since the step, however long after the step
// it comes; and whatever the clocks do, the whole account is listed at least once a day.
// Time moves through the emulator's clock and the machines' injected clocks only.
#include <gtest/gtest.h>

#include <QThreadPool>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/drive_history/history_machine.h"

namespace quorvel {
namespace {

using quorvel_test::await;

const std::string kLateUser = "user-late";
const std::string kLateKey = quorvel_test::urlSafeKeyText('l');

// The real gateway, noting where each listing started.
class ListingNotingProvider : public DriveHistoryProvider {
 public:
  using DriveHistoryProvider::DriveHistoryProvider;
  HistoryListing listHistory(std::int64_t since, Session session = std::nullopt) override {
    {
      std::lock_guard lock(_mutex);
      _since.push_back(since);
    }
    return DriveHistoryProvider::listHistory(since, std::move(session));
  }
  // Where the listings since the last call started, oldest first.
  std::vector<std::int64_t> take() {
    std::lock_guard lock(_mutex);
    return std::exchange(_since, {});
  }

 private:
  std::mutex _mutex;
  std::vector<std::int64_t> _since;
};

using LateMachine = quorvel_test::HistoryMachine<ListingNotingProvider>;

std::set<std::string> liveNames(LateMachine& m) {
  std::set<std::string> names;
  for (const auto& r : m.all()) {
    if (r->syncStatus != "deleted") names.insert(r->name);
  }
  return names;
}

// A session outlives no clock moved by hours: the machine signs in again, as a person would.
void signInAgain(LateMachine& m, const std::string& email) {
  m.vyrd->authenticationManager().authenticateUser({email, vyrd::testing::kPassword});
}

bool listedEverything(const std::vector<std::int64_t>& since) {
  for (const std::int64_t s : since) {
    if (s == 0) return true;
  }
  return false;
}

class LateReturnTest : public vyrd::testing::EmulatorTest {
 protected:
  void TearDown() override {
    QThreadPool::globalInstance()->waitForDone();
    emulator.resetClock();
  }
};

// Machine A synchronises and is switched off; the service's clock is set back; machine B
// renames, deletes and creates projects just after the step; A comes back some time later
// (its own clock right all along). A then holds what B left, and its next synchronisation
// lists no more than the usual.
TEST_F(LateReturnTest, AMachineBackAfterAServiceClockStepSeesTheChangesStampedAfterIt) {
  const struct {
    std::int64_t stepBack;
    std::int64_t backAfter;
  } cases[] = {
      {3700, 120},          {2 * 3600, 3600},     {2 * 3600, 8 * 3600},
      {6 * 3600, 5 * 3600}, {6 * 3600, 8 * 3600},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.stepBack) + " s back, back " + std::to_string(c.backAfter) +
                 " s later");
    const std::string email = "late-" + std::to_string(n++) + "@example.com";
    registerUser(email);
    const std::int64_t start = emulator.now();
    std::int64_t machineNow = start;
    emulator.setClock(start);
    LateMachine a(emulator, email, kLateUser, kLateKey);
    LateMachine b(emulator, email, kLateUser, kLateKey);
    for (LateMachine* m : {&a, &b}) m->service->setClock([&machineNow] { return machineNow; });
    for (const char* name : {"Kept", "Renamed", "Deleted"}) b.saveOffline(name);
    b.sync();
    a.sync();
    ASSERT_EQ(liveNames(a), (std::set<std::string>{"Kept", "Renamed", "Deleted"}));

    // A is off. The service's clock goes back; B works just after the step.
    machineNow += 10;
    emulator.setClock(start + 10 - c.stepBack);
    signInAgain(b, email);
    b.sync();
    auto renamed = b.byName("Renamed");
    renamed->name = "Renamed after the step";
    renamed->syncStatus = "modified";
    renamed->isSynced = false;
    await(b.repo->updateDriveHistory(renamed));
    auto deleted = b.byName("Deleted");
    deleted->syncStatus = "deleted";
    deleted->isDeleted = true;
    await(b.repo->updateDriveHistory(deleted));
    b.saveOffline("New after the step");
    b.sync();

    // A comes back.
    machineNow += c.backAfter;
    emulator.setClock(start + 10 - c.stepBack + c.backAfter);
    signInAgain(a, email);
    a.provider->take();
    a.sync();
    const std::set<std::string> expected = {"Kept", "Renamed after the step", "New after the step"};
    EXPECT_EQ(liveNames(a), expected);
    EXPECT_TRUE(listedEverything(a.provider->take())) << "the whole account, once";

    machineNow += 60;
    emulator.advanceClock(60);
    a.sync();
    EXPECT_FALSE(listedEverything(a.provider->take())) << "and then the usual";
    EXPECT_EQ(liveNames(a), expected);
  }
}

// No clock fault a machine could notice, yet the whole account is listed once a day and no more.
TEST_F(LateReturnTest, TheWholeAccountIsListedAtLeastOnceADay) {
  registerUser("daily@example.com");
  const std::int64_t start = emulator.now();
  std::int64_t machineNow = start;
  emulator.setClock(start);
  LateMachine a(emulator, "daily@example.com", kLateUser, kLateKey);
  a.service->setClock([&machineNow] { return machineNow; });
  a.saveOffline("Pump");
  a.sync();
  EXPECT_TRUE(listedEverything(a.provider->take())) << "a first synchronisation";
  machineNow += 10;
  emulator.advanceClock(10);
  a.sync();  // its first listing of the project sets where the next ones start
  a.provider->take();
  // Hours apart, then past a day since the last whole listing.
  const std::int64_t steps[] = {3600, 6 * 3600, 10 * 3600, 6 * 3600, 3 * 3600};
  const bool whole[] = {false, false, false, false, true};
  for (std::size_t i = 0; i < std::size(steps); ++i) {
    SCOPED_TRACE(i);
    machineNow += steps[i];
    emulator.advanceClock(steps[i]);
    signInAgain(a, "daily@example.com");
    a.sync();
    EXPECT_EQ(listedEverything(a.provider->take()), whole[i]);
  }
}

}  // namespace
}  // namespace quorvel
