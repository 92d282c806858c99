// Saving and copying a project through the save dialog's holder, with the real local store:
// what is stored and which state ends each flow, the service's answer varied. The project is
// always stored before its create goes out, under the id that create carries.
#include "quorvel/belt_results/state/save_project_cubit.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <future>
#include <map>
#include <set>

#include "core/event_loop_wait.h"
#include "core/wait_until.h"

#include "core/store_test_support.h"
#include "quorvel/drive_history/repos/database.h"
#include "support/design_on_screen.h"
#include "vyrd/errors/errors.h"
#include "zelq/errors.h"

namespace quorvel {
namespace {

using quorvel_test::await;
using SaveKind = SaveProjectState::Kind;

DriveHistoryEntity design(std::vector<int> belts = {3, 7}) {
  testing::DesignOnScreen on;
  on.beltCodes = std::move(belts);
  DriveDesignState& in = on.design;
  in.driveRSpeed = 1750;
  in.driveNSpeed = 875;
  in.engineLoad = 10;
  in.fieldToUnitMap = FieldUnitMap{.load = PowerUnit::kilowatt, .lengths = {}};
  return on.record();
}

class SaveProjectCubitTest : public ::testing::Test {
 protected:
  SaveProjectCubitTest() {
    database = std::make_unique<object_store::Database>(folder.path().toStdString());
    Database::registerAdapters(*database);
    historyRepo = std::make_unique<DriveHistoryRepo>("", "", *database, secureStore);
    historyRepo->initializeRepo("user-1", quorvel_test::urlSafeKeyText('k'));
  }

  std::vector<std::shared_ptr<DriveHistoryEntity>> stored() {
    return await(historyRepo->getAllDriveHistories());
  }

  QTemporaryDir folder;
  quorvel_test::FakeStore secureStore;
  std::unique_ptr<object_store::Database> database;
  std::unique_ptr<DriveHistoryRepo> historyRepo;
};

TEST_F(SaveProjectCubitTest, SaveOutcomeAndWhatIsStoredFollowTheServiceAnswer) {
  struct Case {
    const char* what;
    std::function<zelq::DriveHistoryCreateResponse()> answer;
    SaveKind kind;
    bool onThisComputerOnly;
    std::size_t storedCount;
    const char* status;
  };
  const std::vector<Case> cases = {
      {"accepted", [] { return zelq::DriveHistoryCreateResponse{"srv-1"}; }, SaveKind::saved, false,
       1, "synced"},
      {"no network",
       []() -> zelq::DriveHistoryCreateResponse {
         throw std::runtime_error("Couldn't connect to server");
       },
       SaveKind::saved, true, 1, "created"},
      {"server error",
       []() -> zelq::DriveHistoryCreateResponse {
         throw zelq::HttpRequestError("t", "u", "POST", 503, "m", "c", "e");
       },
       SaveKind::saved, true, 1, "created"},
      {"accepted without id", [] { return zelq::DriveHistoryCreateResponse{}; }, SaveKind::saved,
       true, 1, "created"},
      {"session lost",
       []() -> zelq::DriveHistoryCreateResponse {
         throw vyrd::UnauthorizedException("VyrdSdkProvider", "AuthExpired");
       },
       SaveKind::unAuthorised, false, 1, "created"},
      {"invalid request",
       []() -> zelq::DriveHistoryCreateResponse {
         throw zelq::InvalidRequestException("DriveHistoryCreateRequest", "belt list missing");
       },
       SaveKind::failed, false, 0, ""},
      {"refused as invalid",
       []() -> zelq::DriveHistoryCreateResponse {
         throw zelq::HttpRequestError("t", "u", "POST", 422, "m", "c", "e");
       },
       SaveKind::failed, false, 0, ""},
      {"too many requests",
       []() -> zelq::DriveHistoryCreateResponse {
         throw zelq::HttpRequestError("t", "u", "POST", 429, "m", "c", "e");
       },
       SaveKind::saved, true, 1, "created"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    historyRepo->initializeRepo(std::string("user-") + c.what, quorvel_test::urlSafeKeyText('k'));
    std::size_t storedWhenSent = 0;
    std::string sentId;
    BeltResultRepo repo([&](const zelq::DriveHistoryCreateRequest& r) {
      storedWhenSent = historyRepo->box()->values().size();
      sentId = r.clientRecordId.value_or("");
      return c.answer();
    });
    SaveProjectCubit cubit(repo, *historyRepo, std::nullopt, std::nullopt, std::nullopt);
    cubit.updateDriveName(" Pump 1 ");
    std::vector<SaveKind> kinds;
    cubit.listen(nullptr, [&](const SaveProjectState& s) { kinds.push_back(s.kind); });
    await(cubit.saveProject(" Pump 1 ", "", design()));
    ASSERT_EQ(kinds.size(), 2u);
    EXPECT_EQ(kinds[0], SaveKind::requested);
    EXPECT_EQ(cubit.state().kind, c.kind);
    EXPECT_EQ(cubit.state().savedOnThisComputerOnly, c.onThisComputerOnly);
    const auto records = stored();
    ASSERT_EQ(records.size(), c.storedCount);
    EXPECT_EQ(storedWhenSent, 1u) << "stored before it was sent";
    EXPECT_FALSE(sentId.empty());
    if (c.storedCount) {
      EXPECT_EQ(records[0]->name, " Pump 1 ");  // as typed
      EXPECT_EQ(records[0]->syncStatus, c.status);
      // Unconfirmed, it keeps the id its create carried, so that the upload repeats that create.
      if (std::string(c.status) == "created") {
        EXPECT_EQ(records[0]->historyId, sentId);
      }
    }
    if (c.kind == SaveKind::failed) {
      EXPECT_NE(cubit.state().message.find("The project cannot be saved: "), std::string::npos)
          << cubit.state().message;
    }
  }
}

// A save refused while the dialog is gone: the user is told by name on whatever screen they
// are. A refusal of the body takes only the version it sent (a rename made in History while the
// create was on its way stays, to be sent on its own); a refusal for an ended session was no
// verdict on the project, which stays with its account as "created" for its next upload.
TEST_F(SaveProjectCubitTest, ARefusedSaveKeepsANewerEditAndAnEndedSessionsProjectAndSaysSo) {
  struct Case {
    const char* what;
    int status;
    bool renameOnTheWay;
    std::size_t storedCount;
    const char* storedName;
    bool sessionEnded;
    const char* said;
  };
  const std::vector<Case> cases = {
      {"refused as invalid", 422, false, 0, nullptr, false, "The project cannot be saved"},
      {"too large, renamed on the way", 413, true, 1, "Renamed", false,
       "changes made to it since are kept on this computer"},
      {"bad request, renamed on the way", 400, true, 1, "Renamed", false,
       "changes made to it since are kept"},
      {"session ended", 401, false, 1, "Pump 9", true, "kept on this computer"},
      {"session ended, renamed on the way", 401, true, 1, "Renamed", true,
       "goes online after you sign in again"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    historyRepo->initializeRepo(std::string("user-") + c.what, quorvel_test::urlSafeKeyText('r'));
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<bool> sent{false};
    std::string sentId;
    BeltResultRepo repo([&, released](const zelq::DriveHistoryCreateRequest& r) {
      sentId = r.clientRecordId.value_or("");
      sent = true;
      released.wait();
      return [&]() -> zelq::DriveHistoryCreateResponse {
        throw zelq::HttpRequestError("t", "u", "POST", c.status, "refused", "c", "e");
      }();
    });
    auto cubit = std::make_unique<SaveProjectCubit>(repo, *historyRepo, std::string("Pump 9"),
                                                    std::nullopt, std::nullopt);
    std::vector<std::pair<std::string, bool>> notices;
    cubit->setOnProjectNotSaved([&notices](const std::string& notice, bool sessionEnded) {
      notices.emplace_back(notice, sessionEnded);
    });
    QCoro::Task<> request = cubit->saveProject("Pump 9", "", design());
    ASSERT_TRUE(testing::waitUntil([&] { return sent.load(); }));
    if (c.renameOnTheWay) {
      // The rename in History: the box's own object, written back.
      auto live = await(historyRepo->findLiveRecord(sentId));
      ASSERT_NE(live, nullptr);
      live->name = "Renamed";
      live->lastModificationDate += 1;
      await(historyRepo->updateDriveHistory(live));
    }
    cubit.reset();  // the dialog closed
    release.set_value();
    await(std::move(request));
    const auto records = stored();
    ASSERT_EQ(records.size(), c.storedCount);
    if (c.storedCount) {
      EXPECT_EQ(records[0]->name, c.storedName);
      EXPECT_EQ(records[0]->syncStatus, "created") << "it goes out with the next upload";
      EXPECT_EQ(records[0]->historyId, sentId);
    }
    ASSERT_EQ(notices.size(), 1u) << "told once, with the dialog gone";
    EXPECT_NE(notices[0].first.find("\"Pump 9\""), std::string::npos) << notices[0].first;
    EXPECT_NE(notices[0].first.find(c.said), std::string::npos) << notices[0].first;
    EXPECT_EQ(notices[0].second, c.sessionEnded);
  }
}

// The local write comes first: when it fails nothing is sent, and the message says so.
TEST_F(SaveProjectCubitTest, AFailingLocalStoreSendsNothingAndSaysTheProjectWasNotSaved) {
  historyRepo->initializeRepo("user-2", "not-a-key");
  int sent = 0;
  BeltResultRepo repo([&sent](const zelq::DriveHistoryCreateRequest&) {
    ++sent;
    return zelq::DriveHistoryCreateResponse{"srv-1"};
  });
  auto source = unsyncedRecordOf(saveRequestOf("Fan", "d", design()));
  for (const bool copy : {false, true}) {
    SaveProjectCubit cubit(repo, *historyRepo, std::string("P"), std::nullopt, std::nullopt);
    await(copy ? cubit.saveCopyProject(source, "P", "") : cubit.saveProject("P", "", design()));
    EXPECT_EQ(cubit.state().kind, SaveKind::failed);
    EXPECT_EQ(cubit.state().message.rfind("The project was not saved, and nothing was sent to the "
                                          "drive-history service: The key of your saved projects",
                                          0),
              0u)
        << cubit.state().message;
  }
  EXPECT_EQ(sent, 0);
}

TEST_F(SaveProjectCubitTest, ACopyIsANewRecordAndTheSourceStaysAsItWas) {
  auto source = unsyncedRecordOf(saveRequestOf("Fan", "d", design()));
  await(historyRepo->saveNewRecord(zelq::DriveHistoryCreateResponse{"srv-9"}, source));
  const DriveHistoryEntity before = *source;
  std::vector<std::string> sentNames;
  BeltResultRepo repo([&](const zelq::DriveHistoryCreateRequest& r) {
    sentNames.push_back(r.name);
    return zelq::DriveHistoryCreateResponse{"srv-10"};
  });
  SaveProjectCubit cubit(repo, *historyRepo, std::string("Fan (Copy)"), std::nullopt, std::nullopt);
  await(cubit.saveCopyProject(source, "Fan (Copy)", "d (Copy)"));
  EXPECT_EQ(cubit.state(), SaveProjectState::saved(false));
  EXPECT_EQ(sentNames, std::vector<std::string>{"Fan (Copy)"});
  EXPECT_EQ(*source, before);
  const auto records = stored();
  ASSERT_EQ(records.size(), 2u);
  const auto copy = records[0]->historyId == "srv-10" ? records[0] : records[1];
  EXPECT_EQ(copy->name, "Fan (Copy)");
  EXPECT_EQ(copy->description, "d (Copy)");
}

// Each Save is a new project, whichever dialog presses it and whatever failed before: a save
// whose local write failed sent nothing, and each one stored sends an id of its own.
TEST_F(SaveProjectCubitTest, EverySaveThatIsStoredSendsAnIdOfItsOwn) {
  std::vector<std::string> sent;
  BeltResultRepo repo([&sent](const zelq::DriveHistoryCreateRequest& r) {
    sent.push_back(r.clientRecordId.value_or(""));
    return zelq::DriveHistoryCreateResponse{"srv-" + std::to_string(sent.size())};
  });
  const bool storeWorks[] = {false, false, true, true, false, true};
  for (const bool works : storeWorks) {
    historyRepo->initializeRepo(works ? "user-1" : "user-broken",
                                works ? quorvel_test::urlSafeKeyText('k') : "not-a-key");
    SaveProjectCubit dialog(repo, *historyRepo, std::string("Pump"), std::nullopt, std::nullopt);
    await(dialog.saveProject("Pump", "", design()));
    EXPECT_EQ(dialog.state().kind, works ? SaveKind::saved : SaveKind::failed);
  }
  ASSERT_EQ(sent.size(), 3u);
  EXPECT_EQ(std::set<std::string>(sent.begin(), sent.end()).size(), 3u);
  historyRepo->initializeRepo("user-1", quorvel_test::urlSafeKeyText('k'));
  std::set<std::string> ids;
  for (const auto& r : stored()) ids.insert(r->historyId);
  EXPECT_EQ(ids, (std::set<std::string>{"srv-1", "srv-2", "srv-3"}));
}

TEST_F(SaveProjectCubitTest, ClosingTheDialogDuringASaveStillStoresTheProject) {
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  BeltResultRepo repo([released](const zelq::DriveHistoryCreateRequest&) {
    released.wait();
    return zelq::DriveHistoryCreateResponse{"srv-5"};
  });
  auto cubit = std::make_unique<SaveProjectCubit>(repo, *historyRepo, std::string("Late"),
                                                  std::nullopt, std::nullopt);
  QCoro::Task<> request = cubit->saveProject("Late", "", design());
  EXPECT_EQ(cubit->state().kind, SaveKind::requested);
  cubit.reset();  // the dialog closed
  release.set_value();
  // The request runs to its end (it tells the results repository how its attempt ended) before
  // the repository goes.
  await(std::move(request));
  ASSERT_EQ(stored().size(), 1u);
  EXPECT_EQ(stored()[0]->historyId, "srv-5");
}

// Signed out, and in as another user, while a save or a copy is on its way: the project was
// stored in the saving user's box before it went, and nothing of its answer goes into the other
// user's projects; the message says where it is. Signed out before it was stored: stored
// nowhere and not sent.
TEST_F(SaveProjectCubitTest, ASaveAnsweredAfterASignOutGoesIntoNoOtherUsersProjects) {
  auto source = unsyncedRecordOf(saveRequestOf("Fan", "d", design()));
  await(historyRepo->saveNewRecord(zelq::DriveHistoryCreateResponse{"srv-1"}, source));
  for (const bool copy : {false, true}) {
    for (const int when : {0, 1, 2}) {  // before the local write; on its way, answered or not
      const bool online = when == 1;
      SCOPED_TRACE(std::string(copy ? "a copy" : "a save") + " " + std::to_string(when));
      historyRepo->initializeRepo("user-1", quorvel_test::urlSafeKeyText('k'));
      const std::size_t before = stored().size();
      std::promise<void> release;
      std::shared_future<void> released = release.get_future().share();
      std::atomic<bool> entered{false};
      std::atomic<bool> readingSession{false};
      // Before the local write: the save is held where it reads the session, so the sign-out
      // lands before anything is stored whatever the machine's load.
      BeltResultRepo repo(
          [&entered, released, online](const zelq::DriveHistoryCreateRequest&) {
            entered = true;
            released.wait();
            if (!online) throw std::runtime_error("Couldn't connect to server");
            return zelq::DriveHistoryCreateResponse{"srv-2"};
          },
          [&readingSession, released, when] {
            readingSession = true;
            if (when == 0) released.wait();
          });
      SaveProjectCubit cubit(repo, *historyRepo, std::string("Pump"), std::nullopt, std::nullopt);
      QCoro::Task<> request = copy ? cubit.saveCopyProject(source, "Fan (Copy)", "")
                                   : cubit.saveProject("Pump", "", design());
      ASSERT_TRUE(quorvel::testing::waitUntil(
          [&] { return when > 0 ? entered.load() : readingSession.load(); }));
      historyRepo->closeRepo();
      historyRepo->initializeRepo("user-2", quorvel_test::urlSafeKeyText('q'));
      release.set_value();
      await(std::move(request));
      EXPECT_EQ(entered.load(), when > 0) << "sent only once stored";
      EXPECT_EQ(cubit.state().kind, SaveKind::failed);
      EXPECT_NE(cubit.state().message.find("signed out before"), std::string::npos)
          << cubit.state().message;
      EXPECT_EQ(
          cubit.state().message.find("stored in the online drive history") != std::string::npos,
          online);
      EXPECT_TRUE(stored().empty()) << "nothing in the other user's projects";
      historyRepo->closeRepo();
      historyRepo->initializeRepo("user-1", quorvel_test::urlSafeKeyText('k'));
      const auto mine = stored();
      ASSERT_EQ(mine.size(), before + (when > 0 ? 1 : 0)) << "kept in the saving user's box";
      if (when > 0) {
        const auto kept = std::find_if(mine.begin(), mine.end(),
                                       [](const auto& r) { return r->syncStatus == "created"; });
        ASSERT_NE(kept, mine.end()) << "left for that user's next synchronisation";
        await(historyRepo->removeDriveHistory(*kept));
      }
    }
  }
}

TEST_F(SaveProjectCubitTest, EditsAfterAResultGoBackToEditingAndEqualStatesAreNotRepeated) {
  BeltResultRepo repo(
      [](const zelq::DriveHistoryCreateRequest&) -> zelq::DriveHistoryCreateResponse {
        throw vyrd::UnauthorizedException("VyrdSdkProvider", "AuthExpired");
      });
  SaveProjectCubit cubit(repo, *historyRepo, std::string("A"), std::string("B"), true);
  EXPECT_EQ(cubit.state(), SaveProjectState::editing("A", "B", true));
  int published = 0;
  cubit.listen(nullptr, [&](const SaveProjectState&) { ++published; });
  cubit.updateDriveName("A");
  EXPECT_EQ(published, 0);
  await(cubit.saveProject("A", "B", design()));
  EXPECT_EQ(cubit.state(), SaveProjectState::unAuthorised());
  EXPECT_EQ(cubit.state().name, "");  // Save & Proceed stays disabled until the name is edited
  cubit.updateDriveDescription("C");
  EXPECT_EQ(cubit.state(), SaveProjectState::editing("", "C", false));
}

}  // namespace
}  // namespace quorvel
