// Saving and copying a project through the save dialog's holder, with the real local store:
// what is stored and which state ends each flow, the service's answer varied.
#include "quorvel/belt_results/state/save_project_cubit.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <future>
#include <map>
#include <set>

#include "core/event_loop_wait.h"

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
  in.fieldToUnitMap = FieldUnitMap{{DriveSpecField::load, Unit::kilowatt}};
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
       SaveKind::unAuthorised, false, 0, ""},
      {"invalid request",
       []() -> zelq::DriveHistoryCreateResponse {
         throw zelq::InvalidRequestException("DriveHistoryCreateRequest", "belt list missing");
       },
       SaveKind::failed, false, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    historyRepo->initializeRepo(std::string("user-") + c.what, quorvel_test::urlSafeKeyText('k'));
    BeltResultRepo repo([&c](const zelq::DriveHistoryCreateRequest&) { return c.answer(); });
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
    if (c.storedCount) {
      EXPECT_EQ(records[0]->name, " Pump 1 ");  // as typed
      EXPECT_EQ(records[0]->syncStatus, c.status);
    }
    if (c.kind == SaveKind::failed) {
      EXPECT_NE(cubit.state().message.find("belt list missing"), std::string::npos);
    }
  }
}

TEST_F(SaveProjectCubitTest, AFailingLocalStoreEndsTheRequestWithAnErrorNotASave) {
  historyRepo->initializeRepo("user-2", "not-a-key");
  BeltResultRepo repo(
      [](const zelq::DriveHistoryCreateRequest&) -> zelq::DriveHistoryCreateResponse {
        throw std::runtime_error("offline");
      });
  SaveProjectCubit cubit(repo, *historyRepo, std::string("P"), std::nullopt, std::nullopt);
  await(cubit.saveProject("P", "", design()));
  EXPECT_EQ(cubit.state().kind, SaveKind::failed);
  EXPECT_NE(cubit.state().message.find("could not be saved on this computer"), std::string::npos);
}

TEST_F(SaveProjectCubitTest, ACopyIsANewRecordAndTheSourceStaysAsItWas) {
  auto source = BeltResultRepo::createDriveHistoryEntity(saveRequestOf("Fan", "d", design()));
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

// Each Save is a new dialog (a holder of its own) over the one results repository: which id each
// sends is the repository's, kept by what is saved, and the holder tells it whether the project
// was stored here. The same row goes with the same id until it is stored here, whichever dialog
// saves it; another row gets its own; once stored, the next save of that row is a new project.
TEST_F(SaveProjectCubitTest, EveryDialogOfTheSameSaveSendsTheIdTheRepositoryKeeps) {
  std::vector<std::string> sent;
  BeltResultRepo repo([&sent](const zelq::DriveHistoryCreateRequest& r) {
    sent.push_back(r.clientRecordId.value_or(""));
    return zelq::DriveHistoryCreateResponse{"srv-" + std::to_string(sent.size())};
  });
  const struct {
    const char* what;
    const char* row;
    bool storeWorks;
    const char* sameIdAs;  // the label of an earlier dialog, or null for a new id
  } dialogs[] = {
      {"row 1, store failing", "row-1", false, nullptr},
      {"row 1 from a new dialog", "row-1", false, "row 1, store failing"},
      {"row 2 from a new dialog", "row-2", false, nullptr},
      {"row 1 once the store works", "row-1", true, "row 1, store failing"},
      {"row 1 after it was stored", "row-1", true, nullptr},
      {"row 2 once the store works", "row-2", true, "row 2 from a new dialog"},
  };
  std::map<std::string, std::string> idOf;
  std::set<std::string> ids;
  for (const auto& d : dialogs) {
    SCOPED_TRACE(d.what);
    historyRepo->initializeRepo(d.storeWorks ? "user-1" : "user-broken",
                                d.storeWorks ? quorvel_test::urlSafeKeyText('k') : "not-a-key");
    SaveProjectCubit dialog(repo, *historyRepo, std::string("Pump"), std::nullopt, std::nullopt);
    await(dialog.saveProject("Pump", "", design(), d.row));
    EXPECT_EQ(dialog.state().kind, d.storeWorks ? SaveKind::saved : SaveKind::failed);
    ASSERT_FALSE(sent.empty());
    const std::string id = sent.back();
    if (d.sameIdAs) {
      EXPECT_EQ(id, idOf.at(d.sameIdAs));
    } else {
      EXPECT_TRUE(ids.insert(id).second) << "a new id";
    }
    idOf[d.what] = id;
  }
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

// Signed out, and in as another user, while a save or a copy is on its way: the project went into
// the projects of the user signed in when the answer came. Now it goes into no one's here, and
// the request ends with an error that says so.
TEST_F(SaveProjectCubitTest, ASaveAnsweredAfterASignOutGoesIntoNoOtherUsersProjects) {
  auto source = BeltResultRepo::createDriveHistoryEntity(saveRequestOf("Fan", "d", design()));
  await(historyRepo->saveNewRecord(zelq::DriveHistoryCreateResponse{"srv-1"}, source));
  for (const bool copy : {false, true}) {
    for (const bool online : {true, false}) {
      SCOPED_TRACE(std::string(copy ? "a copy" : "a save") + (online ? ", stored online" : ""));
      historyRepo->initializeRepo("user-1", quorvel_test::urlSafeKeyText('k'));
      const std::size_t before = stored().size();
      std::promise<void> release;
      std::shared_future<void> released = release.get_future().share();
      BeltResultRepo repo([released, online](const zelq::DriveHistoryCreateRequest&) {
        released.wait();
        if (!online) throw std::runtime_error("Couldn't connect to server");
        return zelq::DriveHistoryCreateResponse{"srv-2"};
      });
      SaveProjectCubit cubit(repo, *historyRepo, std::string("Pump"), std::nullopt, std::nullopt);
      QCoro::Task<> request = copy ? cubit.saveCopyProject(source, "Fan (Copy)", "")
                                   : cubit.saveProject("Pump", "", design());
      historyRepo->closeRepo();
      historyRepo->initializeRepo("user-2", quorvel_test::urlSafeKeyText('q'));
      release.set_value();
      await(std::move(request));
      EXPECT_EQ(cubit.state().kind, SaveKind::failed);
      EXPECT_NE(cubit.state().message.find("signed out before it could be saved on this computer"),
                std::string::npos)
          << cubit.state().message;
      EXPECT_EQ(
          cubit.state().message.find("stored in the online drive history") != std::string::npos,
          online);
      EXPECT_TRUE(stored().empty()) << "nothing in the other user's projects";
      historyRepo->closeRepo();
      historyRepo->initializeRepo("user-1", quorvel_test::urlSafeKeyText('k'));
      EXPECT_EQ(stored().size(), before) << "nor in the first user's, who was signed out";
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
