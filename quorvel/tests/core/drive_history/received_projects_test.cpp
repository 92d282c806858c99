// Projects received from another machine of the account, against the emulator: they open and
// delete from every place that lists them, and a record that cannot be read costs only itself.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <map>

#include "core/drive_history/history_machine.h"
#include "quorvel/dashboard/models/drive_history_item.h"
#include "quorvel/dashboard/state/recent_projects.h"
#include "quorvel/drive_history/repos/database.h"
#include "quorvel/drive_history/repos/drive_history_service.h"
#include "quorvel/drive_history/state/drive_history_cubit.h"
#include "support/emulator_fixture.h"

namespace quorvel {
namespace {

using quorvel_test::await;
using ReceivedRecords = std::vector<std::shared_ptr<DriveHistoryEntity>>;

constexpr const char* kReceivedEmail = "received@example.com";
const std::string kReceivedUserId = "user-1";
const std::string kReceivedBoxKey = quorvel_test::urlSafeKeyText('r');

// An existing drive's record, as the other machine saves it.
void asExistingDrive(DriveHistoryEntity& record) {
  record.solutionType = "EXISTING_DRIVE_DESIGN";
  record.newDriveDesignData.reset();
  record.existingDriveDesignData = quorvel_test::sampleExistingDesign();
}

// One installation signed in to the shared account, with the app-wide history holder.
struct ReceivingMachine : quorvel_test::HolderMachine {
  ReceivingMachine(qv_testing::EmulatorProcess& emulator, const std::string& email)
      : HolderMachine(emulator, email, kReceivedUserId, kReceivedBoxKey) {}
};

class ReceivedProjectsTest : public vyrd::testing::EmulatorTest {
 protected:
  void SetUp() override {
    registerUser(kReceivedEmail);
    a = std::make_unique<ReceivingMachine>(emulator, kReceivedEmail);
    b = std::make_unique<ReceivingMachine>(emulator, kReceivedEmail);
  }

  // The account's records at the service, deleted ones included, by id (read without mapping).
  std::map<std::string, zelq::DriveHistory> atService() {
    zelq::DriveHistoryListRequest request;
    request.filter = {{"deleted", "true:false"}};
    std::map<std::string, zelq::DriveHistory> out;
    for (auto& r : a->zelq->driveHistoryManager().list(request).data) out[*r.historyId] = r;
    return out;
  }

  // An edit made elsewhere with the service's API: the record's body with some design inputs
  // (and belt codes) replaced by odd values.
  void sendOddEdit(const std::string& historyId, const zelq::Json& inputs,
                   std::vector<std::int64_t> belts = {}) {
    const zelq::DriveHistory current = a->zelq->driveHistoryManager().fetchDriveHistory(historyId);
    zelq::DriveHistoryUpdateRequest request;
    request.name = *current.name;
    request.driveType = *current.driveType;
    request.solutionType = *current.solutionType;
    request.selectedBelt = belts.empty() ? current.selectedBelt : belts;
    request.driveDesignInputs = *current.driveDesignInputs;
    for (auto it = inputs.begin(); it != inputs.end(); ++it) {
      request.driveDesignInputs[it.key()] = it.value();
    }
    b->zelq->driveHistoryManager().updateDriveDesignProject(request, historyId);
  }

  std::unique_ptr<ReceivingMachine> a;
  std::unique_ptr<ReceivingMachine> b;
};

// A project another machine made and one this machine saved offline and uploaded sit under box
// keys other than their ids; both open from the dashboard's look-up (which the belt selection
// uses) and from the history's, with and without the app-wide holder.
TEST_F(ReceivedProjectsTest, ReceivedAndUploadedProjectsOpenFromEveryPlace) {
  b->saveOffline("From B");
  b->sync();
  a->saveOffline("Own upload");
  a->sync();
  const auto received = a->byName("From B");
  const auto uploaded = a->byName("Own upload");
  ASSERT_TRUE(received && uploaded);
  ASSERT_EQ(await(a->repo->getDriveHistory(received->historyId)), nullptr)
      << "the fixture: a received project is not stored under its id";
  ASSERT_EQ(await(a->repo->getDriveHistory(uploaded->historyId)), nullptr)
      << "the fixture: an uploaded project keeps its offline key";

  RecentProjects storeOnly;
  storeOnly.attachRepo(a->repo.get());
  RecentProjects withHolder;
  withHolder.attachHistory(a->cubit.get());
  withHolder.attachRepo(a->repo.get());
  const std::pair<const char*, BeltHistorySource*> places[] = {{"dashboard, store", &storeOnly},
                                                               {"dashboard, holder", &withHolder}};
  for (const auto& [place, source] : places) {
    for (const auto& project : {received, uploaded}) {
      SCOPED_TRACE(std::string(place) + ": " + project->name);
      const auto found = await(source->getHistoryItem(project->historyId));
      ASSERT_NE(found, nullptr);
      EXPECT_EQ(found, project) << "the box's own record, not a copy";
    }
  }
  const auto fromHistory = await(a->service->getHistoryItem(received->historyId));
  EXPECT_EQ(fromHistory, received);
}

// Deleting a received project from the dashboard marks it for the service, whose copy the next
// synchronisation deletes; a deletion that cannot be stored changes nothing, from any place.
TEST_F(ReceivedProjectsTest, DeletingAReceivedProjectReachesTheServiceAndAFailedOneChangesNothing) {
  b->saveOffline("Store only");
  b->saveOffline("With holder");
  b->saveOffline("Kept");
  b->sync();
  a->sync();
  RecentProjects storeOnly;
  storeOnly.attachRepo(a->repo.get());
  RecentProjects withHolder;
  withHolder.attachHistory(a->cubit.get());
  withHolder.attachRepo(a->repo.get());

  const std::pair<const char*, RecentProjects*> deletions[] = {{"Store only", &storeOnly},
                                                               {"With holder", &withHolder}};
  for (const auto& [name, place] : deletions) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(await(place->deleteRecord(a->byName(name))));
  }
  ASSERT_TRUE(quorvel::testing::waitUntil([&] { return !a->cubit->isSyncing(); }));
  a->sync();
  for (const auto& [name, place] : deletions) {
    SCOPED_TRACE(name);
    EXPECT_EQ(a->byName(name), nullptr);
    bool deletedAtService = false;
    for (const auto& [id, r] : atService()) {
      if (r.name == name) deletedAtService = r.isDeleted.value_or(false);
    }
    EXPECT_TRUE(deletedAtService) << "the service was told";
  }

  // The box cannot be written (no account open): each place answers failure and the record,
  // which the next synchronisation reads, is what it was.
  const auto kept = a->byName("Kept");
  ASSERT_TRUE(kept);
  const DriveHistoryEntity before = *kept;
  a->repo->closeRepo();
  EXPECT_FALSE(await(storeOnly.deleteRecord(kept)));
  EXPECT_TRUE(*kept == before) << "store only";
  const Result<void> viaHolder = await(a->cubit->deleteRecord(kept));
  EXPECT_FALSE(viaHolder.ok());
  EXPECT_TRUE(*kept == before) << "the holder";
  ASSERT_TRUE(quorvel::testing::waitUntil([&] { return !a->cubit->isSyncing(); }));
  a->service->initialize(kReceivedUserId, kReceivedBoxKey);
  a->sync();
  ASSERT_TRUE(a->byName("Kept"));
  EXPECT_EQ(a->byName("Kept")->syncStatus, "synced");
}

// Records whose contents cannot be read (a wrong kind, a number out of range or in a form that
// is no plain decimal) are left out and counted; the others arrive, the local edit goes up, the
// local copy of a project made odd elsewhere stays as it was, and a deletion at the service is
// still taken.
TEST_F(ReceivedProjectsTest, AnUnreadableRecordCostsOnlyItself) {
  const std::pair<const char*, zelq::Json> odd[] = {
      {"boolean as text", {{"isVBelt", "true"}}},
      {"number as text", {{"beltWidth", 3}}},
      {"fraction for a whole number", {{"adjustablePulleyIndex", 1.5}}},
      {"whole number past 32 bits", {{"adjustablePulleyIndex", 4294967297LL}}},
      {"hexadecimal", {{"driveRSpeed", "0x10"}}},
      {"inf", {{"driveRSpeed", "inf"}}},
      {"nan", {{"centerDistance", "nan"}}},
      {"overflow", {{"stockBeltLength", "1e400"}}},
  };
  for (const auto& [name, inputs] : odd) b->saveOffline(name, asExistingDrive);
  b->saveOffline("Belt code past 32 bits", asExistingDrive);
  b->saveOffline("Known", asExistingDrive);
  b->saveOffline("Sane", asExistingDrive);
  b->saveOffline("Edited here", asExistingDrive);
  b->sync();
  a->sync();  // A knows every project in its readable form
  // Only "Sane" and "Edited here" are new to A after this point: A forgets the others.
  for (auto& r : a->all()) {
    if (r->name != "Known" && r->name != "Edited here") await(a->repo->removeDriveHistory(r));
  }

  auto idOf = [&](const std::string& name) { return b->byName(name)->historyId; };
  for (const auto& [name, inputs] : odd) sendOddEdit(idOf(name), inputs);
  sendOddEdit(idOf("Belt code past 32 bits"), zelq::Json::object(), {4294967303LL});
  sendOddEdit(idOf("Known"), {{"adjustablePulleyIndex", 4294967298LL}});
  const auto editedHere = a->byName("Edited here");
  editedHere->name = "Edited on A";
  ASSERT_TRUE(await(a->cubit->updateRecord(editedHere)).ok());
  ASSERT_TRUE(quorvel::testing::waitUntil([&] { return !a->cubit->isSyncing(); }));
  a->store->add(DriveHistoryRepo::kLastSyncTimestampKey, "0");  // everything is listed again

  EXPECT_TRUE(a->syncAsTheAppDoes());
  const std::size_t unreadable = std::size(odd) + 2;
  EXPECT_EQ(a->cubit->state().unreadableRecordCount, unreadable);
  for (const auto& [name, inputs] : odd) EXPECT_EQ(a->byName(name), nullptr) << name;
  EXPECT_EQ(a->byName("Belt code past 32 bits"), nullptr);
  ASSERT_TRUE(a->byName("Sane")) << "the readable records arrive";
  const auto known = a->byName("Known");
  ASSERT_TRUE(known);
  EXPECT_EQ(known->existingDriveDesignData->adjustablePulleyIndex, 1) << "kept as it was";
  bool editReached = false;
  for (const auto& [id, r] : atService()) editReached |= r.name == "Edited on A";
  EXPECT_TRUE(editReached) << "the local edit went up";

  // Still counted by the next (incremental) synchronisation; deleted at the service, it goes.
  a->sync();
  b->provider->deleteDriveDesignRecord(idOf("Known"));
  EXPECT_TRUE(a->syncAsTheAppDoes());
  EXPECT_EQ(a->cubit->state().unreadableRecordCount, unreadable - 1);
  EXPECT_EQ(a->byName("Known"), nullptr);
}

// Records whose outer fields have the wrong kind (stored at the service as they are, and the
// malformed record the emulator adds to every page) used to fail every page they were on, so
// every synchronisation of the account failed on every machine. Each is now counted and left
// out, every machine and a new sign-in get the rest, and a deletion at the service is taken
// whatever the body.
TEST_F(ReceivedProjectsTest, ARecordWithOuterFieldsOfTheWrongKindNeverStopsTheSync) {
  a->saveOffline("Good", asExistingDrive);
  ASSERT_TRUE(a->syncAsTheAppDoes());
  ASSERT_TRUE(b->syncAsTheAppDoes());
  auto body = [](const std::string& name, const std::string& belts, const std::string& inputs,
                 const std::string& more = "") {
    return R"({"name":")" + name +
           R"(","driveType":"TWO_PULLEY","solutionType":"EXISTING_DRIVE_DESIGN","selectedBelt":)" +
           belts + R"(,"energySavingsInput":null,"driveDesignInputs":)" + inputs + more + "}";
  };
  const std::string bodies[] = {
      body("Inputs an array", "[3]", "[1,2]"),
      body("Belts of texts", R"(["8M"])", R"({"stockBeltLength":"62.5"})"),
      body("Belts an object", "{}", R"({"stockBeltLength":"62.5"})"),
      body("Deletion mark a text", "[3]", R"({"stockBeltLength":"62.5"})", R"(,"isDeleted":"no")"),
      body("Too large", "[3]", R"({"stockBeltLength":1e400})"),
  };
  std::vector<std::string> ids;
  for (const auto& each : bodies) ids.push_back(emulator.storeRawRecord(kReceivedEmail, each));
  emulator.setFaults({{"malformedRecord", true}});
  const std::size_t unreadable = std::size(bodies) + 1;

  ReceivingMachine fresh(emulator, kReceivedEmail);  // a new computer signing in
  for (ReceivingMachine* m : {a.get(), b.get(), &fresh}) {
    ASSERT_TRUE(m->syncAsTheAppDoes());
    EXPECT_EQ(m->cubit->state().unreadableRecordCount, unreadable);
    const auto local = m->all();
    ASSERT_EQ(local.size(), 1u);
    EXPECT_EQ(local[0]->name, "Good");
  }
  EXPECT_TRUE(a->syncAsTheAppDoes()) << "and again";
  EXPECT_EQ(a->cubit->state().unreadableRecordCount, unreadable);

  // Deleted at the service (the emulator's own malformed record is switched off): gone from every
  // count, though the deleted records are still listed with their bodies.
  emulator.clearFaults();
  for (const auto& id : ids) a->provider->deleteDriveDesignRecord(id);
  for (ReceivingMachine* m : {a.get(), b.get(), &fresh}) {
    ASSERT_TRUE(m->syncAsTheAppDoes());
    EXPECT_EQ(m->cubit->state().unreadableRecordCount, 0u);
    EXPECT_EQ(m->all().size(), 1u);
  }
}

}  // namespace
}  // namespace quorvel

namespace quorvel {
namespace {

// A record stamped far in the future (a service clock far off: year 9999, or 1e16 s) neither
// moves the next pull's start past the present nor counts as the base of later versions: changes
// made afterwards still arrive, and a local edit of that project gives way to an edit that
// reached the service first instead of overwriting it. Its dates show as unknown where no
// calendar holds them.
TEST_F(ReceivedProjectsTest, ARecordDatedInTheFutureMovesNoStartAndHidesNoConflict) {
  b->saveOffline("Shared");
  b->sync();
  a->sync();
  // B saves while the service's clock is far ahead (signed in anew: the service's tokens follow
  // its clock).
  auto savedWhileTheServiceSays = [&](std::int64_t seconds, const std::string& name) {
    emulator.setClock(seconds);
    b->vyrd->authenticationManager().authenticateUser({kReceivedEmail, vyrd::testing::kPassword});
    b->saveOffline(name);
    b->sync();
  };
  savedWhileTheServiceSays(253402300000, "Future");  // year 9999
  savedWhileTheServiceSays(10000000000000000, "Far");
  emulator.resetClock();
  b->vyrd->authenticationManager().authenticateUser({kReceivedEmail, vyrd::testing::kPassword});

  a->sync();
  ASSERT_TRUE(a->byName("Future") && a->byName("Far"));
  const std::int64_t start =
      std::stoll(a->store->get(DriveHistoryRepo::kLastSyncTimestampKey).value());
  EXPECT_LE(start, emulator.now()) << "the next start never passes the present";

  // Made elsewhere after that pull: a new project and an edit of the future-dated one.
  b->saveOffline("Later");
  auto onB = b->byName("Future");
  onB->name = "Future, edited on B";
  onB->syncStatus = "modified";
  onB->isSynced = false;
  await(b->repo->updateDriveHistory(onB));
  b->sync();
  // Edited on A too, based on the future-dated version: B's edit reached the service first.
  auto onA = a->byName("Future");
  onA->name = "Future, edited on A";
  onA->syncStatus = "modified";
  onA->isSynced = false;
  await(a->repo->updateDriveHistory(onA));
  a->sync();
  EXPECT_TRUE(a->byName("Later")) << "a change made after the future-dated record arrives";
  std::string atServiceName;
  for (const auto& [id, r] : atService()) {
    if (r.historyId == onB->historyId) atServiceName = *r.name;
  }
  EXPECT_EQ(atServiceName, "Future, edited on B") << "the edit that reached the service first";
  EXPECT_TRUE(a->byName("Future, edited on B"));

  // The far date shows as unknown in the lists.
  const auto items = driveHistoryListItems({a->byName("Far")});
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].dateOfCreation, "Unknown");
  EXPECT_EQ(items[0].lastModified, "Unknown");
}

}  // namespace
}  // namespace quorvel
