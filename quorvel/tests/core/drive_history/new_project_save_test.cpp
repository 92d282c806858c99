// Saves and copies of new projects against the emulator: each is stored on this computer before
// its create goes out, so that two saves make two projects, a retry makes none, a failed local
// write sends nothing, a crash at any moment leaves nothing or one project the next
// synchronisation completes, and a save goes out only under the account that made it.
#include <gtest/gtest.h>

#include <QThreadPool>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>

#include "core/drive_history/history_machine.h"
#include "core/drive_history/hold_gate.h"
#include "core/wait_until.h"
#include "quorvel/belt_results/repos/belt_result_repo.h"
#include "quorvel/belt_results/state/save_project_cubit.h"
#include "support/design_on_screen.h"

namespace quorvel {
namespace {

using quorvel_test::await;
using SavedRecords = std::vector<std::shared_ptr<DriveHistoryEntity>>;

const std::string kFirstUser = "user-1";
const std::string kKey = quorvel_test::urlSafeKeyText('k');

// The real gateway, but its next create request can be held on its worker thread, or fail
// before it leaves (the process dying there).
class HeldCreateProvider : public DriveHistoryProvider {
 public:
  using DriveHistoryProvider::DriveHistoryProvider;

  zelq::DriveHistoryCreateResponse createDriveDesignRecord(
      const zelq::DriveHistoryCreateRequest& request, Session session) override {
    std::function<void()> first;
    {
      std::lock_guard lock(_mutex);
      std::swap(first, beforeCreate);
    }
    _gate.pass();
    if (first) first();
    return DriveHistoryProvider::createDriveDesignRecord(request, std::move(session));
  }

  // Runs once, on the worker thread, before the next create goes out.
  std::function<void()> beforeCreate;
  void arm() { _gate.arm(); }
  bool holding() { return _gate.holding(); }
  void release() { _gate.release(); }

 private:
  std::mutex _mutex;
  quorvel_test::HoldGate<> _gate;
};

using SaveMachine = quorvel_test::HistoryMachine<HeldCreateProvider>;

DriveHistoryEntity pumpDesign() {
  testing::DesignOnScreen on;
  on.design.driveRSpeed = 1750;
  on.design.driveNSpeed = 875;
  on.design.engineLoad = 10;
  on.beltCodes = {3, 7};
  on.design.fieldToUnitMap = FieldUnitMap{.load = PowerUnit::kilowatt, .lengths = {}};
  return on.record();
}

std::set<std::string> liveNamesOf(const SavedRecords& records) {
  std::set<std::string> names;
  for (const auto& r : records) {
    if (!r->isDeleted) names.insert(r->name);
  }
  return names;
}

class NewProjectSaveTest : public vyrd::testing::EmulatorTest {
 protected:
  std::unique_ptr<SaveMachine> machine(const std::string& email) {
    return std::make_unique<SaveMachine>(emulator, email, kFirstUser, kKey);
  }
  void TearDown() override { QThreadPool::globalInstance()->waitForDone(); }

  // The account's live projects at the service, by name.
  static std::set<std::string> atService(SaveMachine& m) {
    SavedRecords list;
    m.provider->getHistoryList(list, 0);
    return liveNamesOf(list);
  }
  // How many drive-history calls the service has had since the count was started.
  std::int64_t driveHistoryCalls() {
    return emulator.control("GET", "/_emulator/faults").at("calls").get<std::int64_t>();
  }
  // Saves the design as a new project from a dialog of its own; the state it ended with.
  static SaveProjectState save(SaveMachine& m, const std::string& name) {
    BeltResultRepo results(*m.provider);
    SaveProjectCubit dialog(results, *m.repo, name, "notes", false);
    await(dialog.saveProject(name, "notes", pumpDesign()));
    return dialog.state();
  }
  static SaveProjectState copy(SaveMachine& m, std::shared_ptr<const DriveHistoryEntity> source,
                               const std::string& name) {
    BeltResultRepo results(*m.provider);
    SaveProjectCubit dialog(results, *m.repo, name, "", false);
    await(dialog.saveCopyProject(std::move(source), name, ""));
    return dialog.state();
  }
  static void breakStore(SaveMachine& m) { m.repo->initializeRepo("unreadable", "not-a-key"); }
  static void mendStore(SaveMachine& m) { m.repo->initializeRepo(kFirstUser, kKey); }
  // Every project stored here is synced and the same as the service's.
  static void expectAgrees(SaveMachine& m, const std::set<std::string>& service) {
    const SavedRecords local = m.all();
    EXPECT_EQ(liveNamesOf(local), service);
    EXPECT_EQ(local.size(), service.size()) << "each project once";
    for (const auto& r : local) EXPECT_EQ(r->syncStatus, "synced") << r->name;
  }
  static void expectNotSaved(const SaveProjectState& state) {
    EXPECT_EQ(state.kind, SaveProjectState::Kind::failed);
    EXPECT_NE(state.message.find("The project was not saved, and nothing was sent"),
              std::string::npos)
        << state.message;
  }
};

// The local store fails while "Pump" is saved: it is not saved, and says so. Once the store
// works, "Pump" is saved, another computer keeps, renames or deletes it, and the same design
// and row is saved again as "Pump 2": a project of its own, whatever became of the first.
TEST_F(NewProjectSaveTest, TwoSavesOfTheSameDesignAreTwoProjects) {
  enum class Then { kept, renamed, deleted };
  int n = 0;
  for (const Then then : {Then::kept, Then::renamed, Then::deleted}) {
    SCOPED_TRACE(static_cast<int>(then));
    const std::string email = "pump-" + std::to_string(n++) + "@example.com";
    registerUser(email);
    auto a = machine(email);
    auto b = machine(email);

    breakStore(*a);
    emulator.setFaults({{"pathContains", "/drive-history"}});  // counts from here
    expectNotSaved(save(*a, "Pump"));
    EXPECT_EQ(driveHistoryCalls(), 0) << "nothing was sent";
    emulator.clearFaults();
    mendStore(*a);
    EXPECT_TRUE(a->all().empty());

    const SaveProjectState first = save(*a, "Pump");
    ASSERT_EQ(first.kind, SaveProjectState::Kind::saved) << first.message;
    EXPECT_FALSE(first.savedOnThisComputerOnly);
    b->sync();
    auto there = b->byName("Pump");
    ASSERT_TRUE(there);
    std::set<std::string> expected = {"Pump 2"};
    if (then == Then::kept) expected.insert("Pump");
    if (then == Then::renamed) {
      there->name = "Pump, renamed";
      there->syncStatus = "modified";
      await(b->repo->updateDriveHistory(there));
      expected.insert("Pump, renamed");
    }
    if (then == Then::deleted) {
      there->syncStatus = "deleted";
      there->isDeleted = true;
      await(b->repo->updateDriveHistory(there));
    }
    emulator.advanceClock(10);
    b->sync();
    a->sync();

    const SaveProjectState second = save(*a, "Pump 2");
    ASSERT_EQ(second.kind, SaveProjectState::Kind::saved) << second.message;
    EXPECT_FALSE(second.savedOnThisComputerOnly);
    emulator.advanceClock(10);
    a->sync();
    b->sync();
    EXPECT_EQ(atService(*a), expected);
    expectAgrees(*a, expected);
    expectAgrees(*b, expected);
  }
}

// Copies: one made while the store fails is not made (nothing sent); a copy deleted elsewhere
// and made again under the same name is a new copy; a copy of a project not yet uploaded is one
// copy once both are uploaded.
TEST_F(NewProjectSaveTest, EveryCopyIsANewProject) {
  registerUser("copy@example.com");
  auto a = machine("copy@example.com");
  auto b = machine("copy@example.com");
  ASSERT_EQ(save(*a, "Pump").kind, SaveProjectState::Kind::saved);
  const auto source = a->byName("Pump");
  ASSERT_TRUE(source);

  breakStore(*a);
  expectNotSaved(copy(*a, source, "Pump (Copy)"));
  mendStore(*a);
  EXPECT_EQ(atService(*a), (std::set<std::string>{"Pump"}));

  ASSERT_EQ(copy(*a, source, "Pump (Copy)").kind, SaveProjectState::Kind::saved);
  b->sync();
  auto made = b->byName("Pump (Copy)");
  ASSERT_TRUE(made);
  made->syncStatus = "deleted";
  made->isDeleted = true;
  await(b->repo->updateDriveHistory(made));
  emulator.advanceClock(10);
  b->sync();
  a->sync();
  ASSERT_EQ(copy(*a, a->byName("Pump"), "Pump (Copy)").kind, SaveProjectState::Kind::saved);
  EXPECT_EQ(atService(*a), (std::set<std::string>{"Pump", "Pump (Copy)"})) << "made again";

  // Saved and copied while the service fails: both kept here, and uploaded once each.
  emulator.setFaults({{"serverErrorStatus", 503}, {"serverErrorCount", 100}});
  const SaveProjectState offline = save(*a, "Fan");
  ASSERT_EQ(offline.kind, SaveProjectState::Kind::saved);
  EXPECT_TRUE(offline.savedOnThisComputerOnly);
  const SaveProjectState copied = copy(*a, a->byName("Fan"), "Fan (Copy)");
  ASSERT_EQ(copied.kind, SaveProjectState::Kind::saved);
  EXPECT_TRUE(copied.savedOnThisComputerOnly);
  emulator.clearFaults();
  emulator.advanceClock(10);
  a->sync();
  a->sync();
  b->sync();
  const std::set<std::string> expected = {"Pump", "Pump (Copy)", "Fan", "Fan (Copy)"};
  EXPECT_EQ(atService(*a), expected);
  expectAgrees(*a, expected);
  expectAgrees(*b, expected);
}

// The process dies at a moment of a save and starts again: there is nothing anywhere, or one
// project here that the next synchronisation completes, never two.
TEST_F(NewProjectSaveTest, ACrashAtAnyMomentOfASaveLeavesNothingOrOneProject) {
  enum class Moment { localWriteFails, beforeTheCreateLeaves, answerLost, afterTheAnswer };
  int n = 0;
  for (const Moment moment : {Moment::localWriteFails, Moment::beforeTheCreateLeaves,
                              Moment::answerLost, Moment::afterTheAnswer}) {
    SCOPED_TRACE(static_cast<int>(moment));
    const std::string email = "crash-" + std::to_string(n++) + "@example.com";
    registerUser(email);
    auto a = machine(email);
    auto b = machine(email);
    if (moment == Moment::localWriteFails) breakStore(*a);
    if (moment == Moment::beforeTheCreateLeaves) {
      a->provider->beforeCreate = [] { throw std::runtime_error("the process ended"); };
    }
    if (moment == Moment::answerLost) {
      emulator.setFaults({{"dropAnswerOnCall", 1}, {"pathContains", "/drive-history"}});
    }
    const SaveProjectState state = save(*a, "Pump");
    emulator.clearFaults();
    const bool stored = moment != Moment::localWriteFails;
    EXPECT_EQ(state.kind, stored ? SaveProjectState::Kind::saved : SaveProjectState::Kind::failed);
    if (moment == Moment::afterTheAnswer) {
      // What a crash just before the answer's write leaves: the record still as first stored.
      auto record = a->all().at(0);
      record->historyId = record->key()->textValue();
      record->syncStatus = "created";
      record->isSynced = false;
      await(a->repo->updateDriveHistory(record));
    }
    mendStore(*a);
    a->open();  // the restart
    const std::set<std::string> expected =
        stored ? std::set<std::string>{"Pump"} : std::set<std::string>{};
    EXPECT_EQ(liveNamesOf(a->all()), expected);
    emulator.advanceClock(10);
    a->sync();
    b->sync();
    EXPECT_EQ(atService(*a), expected);
    expectAgrees(*a, expected);
    expectAgrees(*b, expected);
  }
}

// A synchronisation that runs while a save's create is on its way leaves that record to the
// save: it sends nothing of it, and once the answer comes the project is stored once, synced.
TEST_F(NewProjectSaveTest, ASynchronisationWhileASaveIsOnItsWayLeavesTheRecordToTheSave) {
  registerUser("during@example.com");
  auto a = machine("during@example.com");
  auto b = machine("during@example.com");
  BeltResultRepo results(*a->provider);
  SaveProjectCubit dialog(results, *a->repo, "Pump", "notes", false);
  a->provider->arm();
  QCoro::Task<> request = dialog.saveProject("Pump", "notes", pumpDesign());
  ASSERT_TRUE(quorvel::testing::waitUntil([&] { return a->provider->holding(); }, 60000));
  const std::string id = a->all().at(0)->historyId;
  a->sync();
  EXPECT_TRUE(atService(*a).empty()) << "the synchronisation uploaded it meanwhile";
  ASSERT_EQ(a->all().size(), 1u);
  EXPECT_EQ(a->all()[0]->syncStatus, "created");
  a->provider->release();
  await(std::move(request));
  EXPECT_EQ(dialog.state().kind, SaveProjectState::Kind::saved);
  EXPECT_FALSE(dialog.state().savedOnThisComputerOnly);
  emulator.advanceClock(10);
  a->sync();
  b->sync();
  EXPECT_EQ(atService(*a), (std::set<std::string>{"Pump"}));
  expectAgrees(*a, {"Pump"});
  expectAgrees(*b, {"Pump"});
  EXPECT_NE(a->all().at(0)->historyId, id) << "it took the service's id";
}

// Signed out and in as another account while a save's create is held on its way: it is not sent
// under the other account's session and nothing of it reaches that account, here or at the
// service; the project stays with the account that saved it and goes out with its next
// synchronisation.
TEST_F(NewProjectSaveTest, ASaveHeldAcrossASwitchOfAccountIsSentUnderNoOtherSession) {
  registerUser("first@example.com");
  registerUser("second@example.com");
  auto a = machine("first@example.com");
  auto second = machine("second@example.com");
  BeltResultRepo results(*a->provider);
  SaveProjectCubit dialog(results, *a->repo, "Pump", "notes", false);
  a->provider->arm();
  QCoro::Task<> request = dialog.saveProject("Pump", "notes", pumpDesign());
  ASSERT_TRUE(quorvel::testing::waitUntil([&] { return a->provider->holding(); }, 60000));
  ASSERT_EQ(a->all().size(), 1u) << "stored before it went";

  a->vyrd->authenticationManager().clearStore();
  a->repo->closeRepo();
  a->vyrd->authenticationManager().authenticateUser(
      {"second@example.com", vyrd::testing::kPassword});
  a->repo->initializeRepo("user-2", kKey);
  emulator.setFaults({{"pathContains", "/drive-history/"}});  // counts from here
  a->provider->release();
  await(std::move(request));
  EXPECT_EQ(driveHistoryCalls(), 0) << "sent as the second account";
  emulator.clearFaults();
  EXPECT_EQ(dialog.state().kind, SaveProjectState::Kind::failed);
  EXPECT_NE(dialog.state().message.find("signed out before the save ended"), std::string::npos)
      << dialog.state().message;
  EXPECT_TRUE(atService(*second).empty()) << "reached the second account";
  EXPECT_TRUE(a->all().empty()) << "in the second account's projects here";

  a->vyrd->authenticationManager().clearStore();
  a->repo->closeRepo();
  a->vyrd->authenticationManager().authenticateUser(
      {"first@example.com", vyrd::testing::kPassword});
  a->repo->initializeRepo(kFirstUser, kKey);
  a->sync();
  EXPECT_EQ(atService(*a), (std::set<std::string>{"Pump"}));
  expectAgrees(*a, {"Pump"});
}

}  // namespace
}  // namespace quorvel
