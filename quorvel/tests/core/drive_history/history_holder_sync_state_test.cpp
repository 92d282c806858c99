// The history holder's word on synchronisations, against the emulator: a running one is told
// apart from a list load and never takes the lists away, and one that failed is said in words
// (on the dashboard's list too) until one succeeds.
#include <gtest/gtest.h>

#include <sqlite3.h>
#include <QDir>
#include <QFileInfo>
#include <QThreadPool>

#include "core/drive_history/held_listing_provider.h"
#include "core/drive_history/history_machine.h"
#include "quorvel/dashboard/state/recent_projects.h"
#include "quorvel/drive_history/state/drive_history_cubit.h"
#include "quorvel/drive_history/state/drive_history_errors.h"
#include "support/emulator_fixture.h"
#include "vyrd/errors/errors.h"
#include "zelq/errors.h"

namespace quorvel {
namespace {

using quorvel_test::await;

// Both the registration in SetUp and the sign-in inside HistoryMachine's constructor use this
// address, so the two have to stay the same.
constexpr const char* kHolderEmail = "holder.sync@example.com";

// One signed-in machine whose next listing can be held, with the history holder built over its
// service and store. The tests put projects straight into the repository, then drive the holder
// and read its state, so what changes between two reads comes from the holder's own calls.
class HistoryHolderSyncStateTest : public vyrd::testing::EmulatorTest {
 protected:
  void SetUp() override {
    // The account has to exist before the machine is built: HistoryMachine signs in with it in its
    // constructor.
    registerUser(kHolderEmail);
    machine = std::make_unique<quorvel_test::HistoryMachine<quorvel_test::HeldListingProvider>>(
        emulator, kHolderEmail, "holder-user", quorvel_test::urlSafeKeyText('h'));
    cubit = std::make_unique<DriveHistoryCubit>(*machine->service, *machine->store);
  }
  // The order matters, above all after an ASSERT that left a test while its listing was held. The
  // gate waits with no time limit, so it is released first; then the holder gets the event loop to
  // end its synchronisation; only then is the thread pool waited for, which would block for good
  // on a worker still in the gate. Releasing a gate that was not armed does no harm, as arm()
  // resets the released mark.
  void TearDown() override {
    machine->provider->release();
    quorvel::testing::waitUntil([&] { return !cubit->isSyncing(); }, 60000);
    QThreadPool::globalInstance()->waitForDone();
  }

  // Writes through the repository alone, calling neither the holder nor the gateway, so the tests
  // load the lists afterwards to have the project in the holder's state.
  void saveHere(const std::string& name) {
    auto record = quorvel_test::sampleEntity("tmp");
    record->name = name;
    await(machine->repo->saveNewRecord(std::nullopt, record));
  }

  // Declared before the holder, so destroyed after it: the holder is built over the service and
  // store that the machine owns.
  std::unique_ptr<quorvel_test::HistoryMachine<quorvel_test::HeldListingProvider>> machine;
  std::unique_ptr<DriveHistoryCubit> cubit;
};

TEST_F(HistoryHolderSyncStateTest, ARunningSynchronisationLeavesTheListsInPlace) {
  EXPECT_FALSE(cubit->state().listsLoaded) << "nothing read yet";
  saveHere("Alpha");
  saveHere("Beta");
  // Loaded before the synchronisation starts, so that the checks below compare against two listed
  // projects and not against an empty list.
  await(cubit->loadNonDeletedRecords());
  ASSERT_TRUE(cubit->state().listsLoaded);
  ASSERT_EQ(cubit->state().historyList.size(), 2u);

  // Armed before the synchronisation starts, since a listing that reaches an unarmed gate passes
  // straight through. The gate disarms itself as it takes a listing, so only the first one waits.
  machine->provider->arm();
  // The task is kept and not awaited: awaited here, it could not end, because its listing stays in
  // the gate until the release below.
  QCoro::Task<bool> sync = cubit->syncWithServer();
  // The gate reports holding only once the listing is inside it on the worker thread, so from here
  // to the release the checks see a synchronisation that is certainly under way.
  ASSERT_TRUE(quorvel::testing::waitUntil([&] { return machine->provider->holding(); }));
  EXPECT_TRUE(cubit->state().isSyncing);
  EXPECT_TRUE(cubit->state().listsLoaded);
  EXPECT_EQ(cubit->state().historyList.size(), 2u) << "the lists stay while it runs";
  // A list load that ends meanwhile ends the loading, not the synchronisation.
  await(cubit->loadNonDeletedRecords());
  EXPECT_FALSE(cubit->state().isLoading);
  EXPECT_TRUE(cubit->state().isSyncing);

  machine->provider->release();
  EXPECT_TRUE(await(std::move(sync)));
  EXPECT_FALSE(cubit->state().isSyncing);
  EXPECT_TRUE(cubit->state().syncError.empty());
  EXPECT_EQ(cubit->state().historyList.size(), 2u);

  cubit->clear();
  EXPECT_FALSE(cubit->state().listsLoaded) << "signed out: nothing to show";
}

// The steps run in order on one holder, so each starts from the words the step before left. A 503
// followed by a 500 shows that a new failure replaces the old words, and the successes between
// failures show that the words go.
TEST_F(HistoryHolderSyncStateTest, AFailedSynchronisationIsSaidUntilOneSucceeds) {
  saveHere("Alpha");
  RecentProjects recent;
  recent.attachHistory(cubit.get());
  recent.attachRepo(machine->repo.get());
  await(cubit->loadNonDeletedRecords());

  struct Step {
    const char* what;
    nlohmann::json faults;  // null: none
    bool succeeds;
    const char* said;  // a part of the words, or null for none
  };
  const std::vector<Step> steps = {
      {"the service fails",
       {{"serverErrorStatus", 503}, {"serverErrorCount", 1000}},
       false,
       "(the service answered with status 503)"},
      {"and fails again",
       {{"serverErrorStatus", 500}, {"serverErrorCount", 1000}},
       false,
       "(the service answered with status 500)"},
      {"the service answers", nullptr, true, nullptr},
      {"the answer is cut off", {{"dropAnswerOnCall", 1}}, false, "could not be synchronised"},
      {"the service answers again", nullptr, true, nullptr},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    // Takes away what the step before set, so a step without faults meets a service that answers.
    emulator.clearFaults();
    if (!step.faults.is_null()) {
      // A copy, because the step is const and the path is added to it. The path keeps the faults
      // to the drive-history calls.
      nlohmann::json faults = step.faults;
      faults["pathContains"] = "/drive-history";
      emulator.setFaults(faults);
    }
    EXPECT_EQ(await(cubit->syncWithServer()), step.succeeds);
    // The dashboard's list is reloaded after every synchronisation, before its words are compared
    // with the holder's.
    await(recent.reload(false));
    const std::string& said = cubit->state().syncError;
    if (step.said) {
      EXPECT_NE(said.find(step.said), std::string::npos) << said;
      EXPECT_NE(said.find("The projects on this computer are shown"), std::string::npos) << said;
    } else {
      EXPECT_EQ(said, "");
    }
    EXPECT_EQ(recent.state().syncError, said) << "the dashboard's list says the same";
    // Still one after the steps that succeed: the project saved here and then synchronised is not
    // listed a second time.
    ASSERT_EQ(cubit->state().historyList.size(), 1u) << "the projects stay listed";
    EXPECT_EQ(recent.state().recentHistoryList.size(), 1u);
    // Neither an error status nor a lost answer may be taken for a session that has ended.
    EXPECT_FALSE(cubit->state().isTokenExpired);
  }
  emulator.clearFaults();

  // A store that cannot be read says so itself; the synchronisation adds nothing to it.
  machine->repo->initializeRepo("unreadable", "not-a-key");
  // The fault is now local, with no service fault set. The last step succeeded and left syncError
  // empty, so the check below shows that this failure puts nothing there, while storeError carries
  // the words.
  EXPECT_FALSE(await(cubit->syncWithServer()));
  EXPECT_FALSE(cubit->state().storeError.empty());
  EXPECT_EQ(cubit->state().syncError, "");
}

// The synchronisation cannot write what it brings (another program holds the projects' file):
// the lists still show what is stored, and beside them the words say that the list is incomplete
// and why, as an open that meets the fault says it.
TEST_F(HistoryHolderSyncStateTest, ADiskFaultOfTheSynchronisationIsSaidBesideTheLists) {
  saveHere("Alpha");
  await(cubit->loadNonDeletedRecords());
  ASSERT_EQ(cubit->state().historyList.size(), 1u);
  std::string box;
  // The store's file is found by its ending in the machine's own temporary folder; the assertion
  // after the loop stops the test if there is none.
  for (const QFileInfo& file : QDir(machine->folder.path()).entryInfoList({"*.qvbox"})) {
    box = file.absoluteFilePath().toStdString();
  }
  ASSERT_FALSE(box.empty());
  sqlite3* other = nullptr;
  // Opened without the create flag, so a wrong path fails here instead of making a new empty file
  // that locks nothing.
  ASSERT_EQ(sqlite3_open_v2(box.c_str(), &other, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
  // BEGIN IMMEDIATE takes SQLite's write lock at once but lets others go on reading: the stored
  // project can still be listed while the synchronisation's writes are refused.
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  // The result is only kept here and judged after the other connection has rolled back and closed,
  // so the lock is gone before the checks begin.
  const bool synced = await(cubit->syncWithServer());
  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  EXPECT_FALSE(synced);
  const DriveHistoryState& state = cubit->state();
  // The lists still open: they hold what could be stored, and the rest comes later; nothing says
  // the projects cannot be opened.
  EXPECT_NE(state.syncError.find("Another program holds the file of your saved projects"),
            std::string::npos)
      << state.syncError;
  EXPECT_NE(state.syncError.find("The list shows the projects that could be stored; the others "
                                 "are added once that program lets it go."),
            std::string::npos)
      << state.syncError;
  EXPECT_EQ(state.syncError.find("cannot be opened"), std::string::npos) << state.syncError;
  // The fault belongs to the synchronisation alone: storeError is for a store that cannot be read,
  // and this one still can.
  EXPECT_TRUE(state.storeError.empty()) << state.storeError;
  EXPECT_EQ(state.historyList.size(), 1u) << "the projects stored stay listed";
  // Once the file is free the next synchronisation stores everything and the words go.
  EXPECT_TRUE(await(cubit->syncWithServer()));
  EXPECT_EQ(cubit->state().syncError, "");
}

// The reason in the words the lists show, for each kind of failure a synchronisation ends with.
TEST(SyncFailureWords, EachFailureIsSaidPlainlyAndAStoreFailureNotAtAll) {
  using Transport = vyrd::HttpTransportError;
  // The failure is held as an exception_ptr because the cases share no base type; one of them is a
  // plain int.
  struct Case {
    const char* what;
    std::exception_ptr error;
    const char* reason;  // null: nothing said
  };
  // The two HttpRequestError types, one from each SDK, must give the same words. For Kind::tls the
  // text decides: a reset or SSL_ERROR_SYSCALL is a lost connection, a certificate problem is a
  // refused certificate, and anything else gets the general words. A malformed answer keeps its
  // own text, except that invalid JSON is reworded. Line breaks and the spaces after them shrink
  // to one space, so "first\n  second" becomes "first second", and the int, having no text,
  // becomes "unknown failure".
  const std::vector<Case> cases = {
      {"service status",
       std::make_exception_ptr(zelq::HttpRequestError("t", "u", "GET", 503, "m", "c", "e")),
       "(the service answered with status 503)"},
      {"identity status",
       std::make_exception_ptr(vyrd::HttpRequestError("t", "u", "POST", 500, "m", "c", "e")),
       "(the service answered with status 500)"},
      {"no connection",
       std::make_exception_ptr(Transport(Transport::Kind::connection, "Couldn't connect")),
       "(the service could not be reached)"},
      {"no answer in time",
       std::make_exception_ptr(Transport(Transport::Kind::timeout, "Timeout was reached")),
       "(the service did not answer in time)"},
      {"a malformed answer",
       std::make_exception_ptr(zelq::MalformedAnswerError("HTTP: GET answer is larger than 8 MiB")),
       "(HTTP: GET answer is larger than 8 MiB)"},
      {"a listing that is no JSON",
       std::make_exception_ptr(
           zelq::MalformedAnswerError("DriveHistoryListResponse: the answer is not valid JSON")),
       "(the service's list of projects could not be read)"},
      {"a reset in the secure handshake",
       std::make_exception_ptr(Transport(Transport::Kind::tls,
                                         "HTTP: GET failed: SSL connect error (OpenSSL "
                                         "SSL_connect: Connection reset by peer in connection to "
                                         "127.0.0.1:443)")),
       "(the connection to the service was lost while it was being secured)"},
      {"a connection closed in the secure handshake",
       std::make_exception_ptr(Transport(Transport::Kind::tls,
                                         "HTTP: GET failed: SSL connect error (OpenSSL "
                                         "SSL_connect: SSL_ERROR_SYSCALL in connection to "
                                         "127.0.0.1:443)")),
       "(the connection to the service was lost while it was being secured)"},
      {"a refused certificate",
       std::make_exception_ptr(Transport(Transport::Kind::tls,
                                         "HTTP: GET failed: SSL peer certificate or SSH remote "
                                         "key was not OK (SSL certificate problem: unable to get "
                                         "local issuer certificate)")),
       "(the service's certificate was not accepted)"},
      {"another failure of the secure handshake",
       std::make_exception_ptr(Transport(Transport::Kind::tls, "HTTP: GET failed: SSL connect")),
       "(a secure connection to the service could not be made)"},
      {"an SDK's own message",
       std::make_exception_ptr(zelq::InvalidParameterException("ZELQ", "no base URL")),
       "(no base URL)"},
      {"a text over lines", std::make_exception_ptr(std::runtime_error("first\n  second")),
       "(first second)"},
      {"no text", std::make_exception_ptr(42), "(unknown failure)"},
      {"the store",
       std::make_exception_ptr(DriveHistoryStoreError(DriveHistoryStoreError::Kind::damaged, "x")),
       nullptr},
  };
  // A disk fault while the synchronisation stores what it brought: the list is incomplete, and
  // why in the store's own words.
  const std::string full =
      "There is no room left in Documents, so your saved projects cannot be "
      "opened or changed now.";
  // The same exception type as the table's last case, but the kind changes the outcome: damaged
  // gives no words, storage gives the store's own sentence.
  const std::string diskSaid = syncFailureMessage(
      std::make_exception_ptr(DriveHistoryStoreError(DriveHistoryStoreError::Kind::storage, full)));
  EXPECT_NE(diskSaid.find("the list is incomplete"), std::string::npos) << diskSaid;
  EXPECT_NE(diskSaid.find(full), std::string::npos) << diskSaid;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string said = syncFailureMessage(c.error);
    // With no reason expected the message must be exactly empty, so the checks of its wording are
    // skipped.
    if (!c.reason) {
      EXPECT_EQ(said, "");
      continue;
    }
    // rfind from position 0 can match only at the very start, so a result of 0 means the message
    // begins with these words.
    EXPECT_EQ(
        said.rfind("Your projects could not be synchronised with the drive-history service ", 0),
        0u)
        << said;
    EXPECT_NE(said.find(c.reason), std::string::npos) << said;
  }
  const std::string longText(5000, 'x');
  const std::string said =
      syncFailureMessage(std::make_exception_ptr(std::runtime_error(longText)));
  // The limit is on the whole message, fixed words included, so of the 5000 characters fewer than
  // 600 can remain.
  EXPECT_LT(said.size(), 600u) << "a long reason is cut";
}

}  // namespace
}  // namespace quorvel
