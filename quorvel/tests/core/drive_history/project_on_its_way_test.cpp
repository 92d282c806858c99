// A new project whose save is on its way, against the emulator with the save's create held: the
// project is listed at once in History and on the dashboard, marked as on its way, and the lists
// follow what is stored when the answer comes (confirmed, refused, or none in time); an answer
// that does not confirm it is told by name once the save dialog is gone.
#include <gtest/gtest.h>

#include <QThreadPool>
#include <atomic>
#include <future>

#include "core/drive_history/history_machine.h"
#include "quorvel/belt_results/repos/belt_result_repo.h"
#include "quorvel/belt_results/state/save_project_cubit.h"
#include "quorvel/dashboard/state/recent_projects.h"
#include "quorvel/drive_history/models/on_its_way.h"
#include "quorvel/drive_history/state/drive_history_cubit.h"
#include "support/design_on_screen.h"
#include "support/emulator_fixture.h"
#include "zelq/errors.h"

namespace quorvel {
namespace {

using quorvel_test::await;
using testing::waitUntil;

// Runs a save through SaveProjectCubit with a substitute create call that blocks until the test
// lets it answer, so the lists can be checked both before and after the answer. The dialog stores
// into the machine's repo, which RecentProjects is attached to as well, and RecentProjects reloads
// each time DriveHistoryCubit reports a state that is not loading. Every case takes the same steps
// in order: start the save, wait for the create, check both lists, release the answer, await the
// save, then check the lists and the notice.
constexpr const char* kOnItsWayEmail = "on.its.way@example.com";

DriveHistoryEntity designOnScreen() {
  testing::DesignOnScreen on;
  on.beltCodes = {3, 7};
  on.design.driveRSpeed = 1750;
  on.design.driveNSpeed = 875;
  on.design.engineLoad = 10;
  on.design.fieldToUnitMap = FieldUnitMap{.load = PowerUnit::kilowatt, .lengths = {}};
  return on.record();
}

// The named record of a list, or null.
std::shared_ptr<DriveHistoryEntity> named(
    const std::vector<std::shared_ptr<DriveHistoryEntity>>& list, const std::string& name) {
  // The whole name is compared and the first match wins, so case names must differ: "Late pump"
  // does not match "Late pump, dialog open", although both records can be in the list at once.
  for (const auto& record : list) {
    if (record->name == name) return record;
  }
  return nullptr;
}

class ProjectOnItsWayTest : public vyrd::testing::EmulatorTest {
 protected:
  void SetUp() override {
    registerUser(kOnItsWayEmail);
    machine = std::make_unique<quorvel_test::HistoryMachine<>>(
        emulator, kOnItsWayEmail, "on-its-way-user", quorvel_test::urlSafeKeyText('w'));
    cubit = std::make_unique<DriveHistoryCubit>(*machine->service, *machine->store);
    // The user id and key must be the ones the machine was built with above.
    cubit->initializeRepo(
        {{"userId", "on-its-way-user"}, {"uniqueKey", quorvel_test::urlSafeKeyText('w')}});
    // The dashboard's list follows the history holder's, as the application links them.
    recent.attachHistory(cubit.get());
    recent.attachRepo(machine->repo.get());
    // States with isLoading set are skipped, so the dashboard reloads once History has finished,
    // not at its start as well.
    cubit->listen(&recent, [this](const DriveHistoryState& state) {
      if (!state.isLoading) recent.loadNonDeletedRecords();
    });
  }
  // Runs before the members are destroyed, so work still in the global pool ends while the objects
  // it may use exist.
  void TearDown() override { QThreadPool::globalInstance()->waitForDone(); }

  // Declared first and so destroyed last: the cubit is built on this machine's service and store,
  // and recent on its repo and the cubit.
  std::unique_ptr<quorvel_test::HistoryMachine<>> machine;
  std::unique_ptr<DriveHistoryCubit> cubit;
  RecentProjects recent;
};

TEST_F(ProjectOnItsWayTest, AStoredProjectIsListedAsOnItsWayAndTheListsFollowTheAnswer) {
  enum class Listed { confirmed, onItsWay, gone };
  struct Case {
    const char* name;
    // How this ends decides the case: a returned id confirms the save, a 422 refuses it and a
    // plain runtime_error stands for no answer in time.
    std::function<zelq::DriveHistoryCreateResponse(int)> answer;
    bool dialogCancelled;
    Listed after;
    const char* told;  // the named notice, none when empty
  };
  const Case cases[] = {
      {"Confirmed pump",
       [](int n) { return zelq::DriveHistoryCreateResponse{"srv-" + std::to_string(n)}; }, false,
       Listed::confirmed, ""},
      {"Late pump",
       [](int) -> zelq::DriveHistoryCreateResponse {
         throw std::runtime_error("Operation timed out after 29000 milliseconds");
       },
       true, Listed::onItsWay, "kept on this computer and goes online with the next"},
      {"Refused pump",
       [](int) -> zelq::DriveHistoryCreateResponse {
         throw zelq::HttpRequestError("t", "u", "POST", 422, "m", "c", "e");
       },
       true, Listed::gone, "The project cannot be saved"},
      {"Late pump, dialog open",
       [](int) -> zelq::DriveHistoryCreateResponse {
         throw std::runtime_error("Operation timed out after 29000 milliseconds");
       },
       false, Listed::onItsWay, ""},
  };
  await(cubit->loadNonDeletedRecords());
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ++n;
    std::promise<void> release;
    // A shared future can be copied, so the sender's lambda can hold its own copy.
    std::shared_future<void> released = release.get_future().share();
    std::atomic<bool> sent{false};
    // Blocks its caller until the release, so the create has to run off the test's thread; sent is
    // atomic for the same reason.
    BeltResultRepo sender([&, released, n](const zelq::DriveHistoryCreateRequest&) {
      sent = true;
      released.wait();
      return c.answer(n);
    });
    auto dialog = std::make_unique<SaveProjectCubit>(sender, *machine->repo, std::string(c.name),
                                                     std::nullopt, std::nullopt);
    std::vector<std::string> told;
    dialog->setOnProjectNotSaved(
        [&told](const std::string& notice, bool) { told.push_back(notice); });
    QCoro::Task<> save = dialog->saveProject(c.name, "", designOnScreen());
    // Past this point the create has been called but cannot return, so what the lists show next
    // cannot come from its answer.
    ASSERT_TRUE(waitUntil([&] { return sent.load(); }));

    // Held: listed in History and on the dashboard, as on its way.
    ASSERT_TRUE(waitUntil([&] {
      return named(cubit->state().historyList, c.name) &&
             named(recent.state().recentHistoryList, c.name);
    })) << "a stored project is listed while its save is on its way";
    EXPECT_TRUE(isOnItsWay(*named(cubit->state().historyList, c.name)));
    EXPECT_TRUE(isOnItsWay(*named(recent.state().recentHistoryList, c.name)));

    // The dialog must go before the release, so that the answer finds it already closed.
    if (c.dialogCancelled) dialog.reset();
    release.set_value();
    await(std::move(save));
    const auto follows = [&](const std::vector<std::shared_ptr<DriveHistoryEntity>>& list) {
      const auto record = named(list, c.name);
      switch (c.after) {
        case Listed::confirmed:
          return record && !isOnItsWay(*record);
        case Listed::onItsWay:
          return record && isOnItsWay(*record);
        case Listed::gone:
          return !record;
      }
      return false;
    };
    // Both lists must have finished loading, as the dashboard reloads after History and could
    // still show the earlier records.
    EXPECT_TRUE(waitUntil([&] {
      return !cubit->state().isLoading && !recent.state().isLoading &&
             follows(cubit->state().historyList) && follows(recent.state().recentHistoryList);
    })) << "the lists follow what is stored";
    if (*c.told) {
      // Exactly one notice is expected, holding the quoted name, such as Project "Refused pump",
      // and the case's own text.
      ASSERT_EQ(told.size(), 1u);
      EXPECT_NE(told[0].find(std::string("Project \"") + c.name + "\""), std::string::npos)
          << told[0];
      EXPECT_NE(told[0].find(c.told), std::string::npos) << told[0];
    } else if (c.after == Listed::confirmed) {
      EXPECT_TRUE(told.empty());
    }
  }
}

}  // namespace
}  // namespace quorvel
