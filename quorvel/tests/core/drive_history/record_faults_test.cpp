// Records another client stored at the service, against the emulator: whatever is wrong inside
// one (its depth, its encoding, its kind, its size), it costs that record only, on every machine
// and at every new sign-in; and what this application sends never holds a text longer than its
// own fields do.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "core/drive_history/history_machine.h"
#include "quorvel/drive_history/repos/drive_history_service.h"
#include "quorvel/drive_history/state/drive_history_cubit.h"
#include "support/emulator_fixture.h"
#include "zelq/errors.h"

namespace quorvel {
namespace {

using quorvel_test::await;
using FaultRecords = std::vector<std::shared_ptr<DriveHistoryEntity>>;

const std::string kFaultsUserId = "user-1";
const std::string kFaultsBoxKey = quorvel_test::urlSafeKeyText('f');

// One installation signed in to the account, with the app-wide history holder.
struct FaultsMachine : quorvel_test::HolderMachine {
  FaultsMachine(qv_testing::EmulatorProcess& emulator, const std::string& email)
      : HolderMachine(emulator, email, kFaultsUserId, kFaultsBoxKey) {}
  std::size_t unreadable() const { return cubit->state().unreadableRecordCount; }
  std::set<std::string> names() {
    std::set<std::string> out;
    for (auto& r : all()) out.insert(r->name);
    return out;
  }
};

// A body another client could store: an existing drive with the given name text (raw JSON, so
// that it may hold escapes and bytes a JSON writer would never give) and design inputs.
std::string storedBody(const std::string& nameJson, const std::string& inputs = "{}") {
  return R"({"name":)" + nameJson +
         R"(,"driveType":"TWO_PULLEY","solutionType":"EXISTING_DRIVE_DESIGN","selectedBelt":[3],)"
         R"("energySavingsInput":null,"driveDesignInputs":)" +
         inputs + "}";
}

std::string nested(int levels) {
  return R"({"x":)" + std::string(static_cast<std::size_t>(levels), '[') +
         std::string(static_cast<std::size_t>(levels), ']') + "}";
}

class RecordFaultsTest : public vyrd::testing::EmulatorTest {
 protected:
  // The account's records at the service, deleted ones included, by name.
  std::map<std::string, std::shared_ptr<DriveHistoryEntity>> atService(FaultsMachine& m) {
    FaultRecords list;
    m.provider->getHistoryList(list, 0);
    std::map<std::string, std::shared_ptr<DriveHistoryEntity>> out;
    for (auto& r : list) out[r->name] = r;
    return out;
  }
};

// A project both machines hold has its body replaced at the service by one that cannot be read
// (and, for the two large ones, a second such record is added). Before, each of these failed
// every listing of the account on every machine and at every new sign-in, so that no change went
// either way ("answer nests deeper than 64 levels", "\"data\" is missing or no array", "GET
// answer is larger than 8 MiB"). Now: every synchronisation succeeds, the record is counted and
// left out, its local copy stays as it was, the other projects and a local edit travel, and its
// deletion at the service is applied by its id.
TEST_F(RecordFaultsTest, AnythingInsideOneRecordCostsOnlyThatRecord) {
  const std::string nineMillion = '"' + std::string(9'000'000, 'n') + '"';
  const std::string fourAndAHalfMillion = '"' + std::string(4'500'000, 'h') + '"';
  const struct {
    const char* label;
    std::string body;
    std::string secondBody;  // empty: none
  } cases[] = {
      {"design inputs nested past the bound", storedBody(R"("Kept")", nested(64)), ""},
      {"design inputs nested 5000 levels", storedBody(R"("Kept")", nested(5000)), ""},
      {"a lone surrogate escape in the name", storedBody(R"("Kept \ud83d")"), ""},
      {"a byte that is no UTF-8 in the name", storedBody("\"Kept \xff\""), ""},
      {"a name of nine million characters", storedBody(nineMillion), ""},
      {"two records of 4.5 MB", storedBody(fourAndAHalfMillion), storedBody(fourAndAHalfMillion)},
  };
  int account = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const std::string email = "faults-" + std::to_string(account++) + "@example.com";
    registerUser(email);
    FaultsMachine a(emulator, email);
    FaultsMachine b(emulator, email);
    a.saveOffline("Kept");
    a.saveOffline("Other");
    ASSERT_TRUE(a.syncAsTheAppDoes());
    ASSERT_TRUE(b.syncAsTheAppDoes());
    const auto keptOnA = a.byName("Kept");
    ASSERT_TRUE(keptOnA && b.byName("Kept"));
    const std::map<FaultsMachine*, DriveHistoryEntity> keptBefore = {
        {&a, detachedCopy(*keptOnA)}, {&b, detachedCopy(*b.byName("Kept"))}};

    std::vector<std::string> ids = {keptOnA->historyId};
    emulator.storeRawRecord(email, c.body, keptOnA->historyId);
    if (!c.secondBody.empty()) ids.push_back(emulator.storeRawRecord(email, c.secondBody));
    auto other = b.byName("Other");
    other->name = "Other, edited on B";
    ASSERT_TRUE(await(b.cubit->updateRecord(other)).ok());
    ASSERT_TRUE(quorvel::testing::waitUntil([&] { return !b.cubit->isSyncing(); }));

    FaultsMachine fresh(emulator, email);  // a new sign-in
    for (FaultsMachine* m : {&b, &a, &fresh}) {
      ASSERT_TRUE(m->syncAsTheAppDoes());
      EXPECT_EQ(m->unreadable(), ids.size());
    }
    EXPECT_TRUE(atService(a).count("Other, edited on B")) << "the local edit went up";
    for (FaultsMachine* m : {&a, &b}) {
      EXPECT_EQ(m->names(), (std::set<std::string>{"Kept", "Other, edited on B"}));
      const auto kept = m->byName("Kept");
      ASSERT_TRUE(kept);
      EXPECT_EQ(kept->syncStatus, "synced");
      const DriveHistoryEntity& before = keptBefore.at(m);
      EXPECT_EQ(*kept->newDriveDesignData, *before.newDriveDesignData)
          << "the local copy stays as it was";
      EXPECT_EQ(kept->lastModificationDate, before.lastModificationDate);
      EXPECT_EQ(kept->lastSyncedAt, before.lastSyncedAt);
    }
    EXPECT_EQ(fresh.names(), (std::set<std::string>{"Other, edited on B"}));
    EXPECT_TRUE(a.syncAsTheAppDoes()) << "and again";

    // Deleted at the service: the deletion is taken by its id, and nothing is counted.
    for (const auto& id : ids) a.provider->deleteDriveDesignRecord(id);
    for (FaultsMachine* m : {&a, &b, &fresh}) {
      ASSERT_TRUE(m->syncAsTheAppDoes());
      EXPECT_EQ(m->unreadable(), 0u);
      EXPECT_EQ(m->names(), (std::set<std::string>{"Other, edited on B"}));
    }
  }
}

// Records served exactly as another client or a faulty service gave them: without an id, with an
// id or a time of another kind, or no object at all. Each is counted and left out, and none
// becomes a project here (one without an id used to be added as a project nothing could name
// again, and an id of another kind was taken as its JSON text). Marked deleted, they are no
// longer counted.
TEST_F(RecordFaultsTest, ARecordWithoutAnIdOrOfAnotherKindIsCountedAndLeftOut) {
  const std::string email = "exact-records@example.com";
  registerUser(email);
  FaultsMachine a(emulator, email);
  a.saveOffline("Good");
  ASSERT_TRUE(a.syncAsTheAppDoes());
  const std::string time = std::to_string(emulator.now());
  const std::string bodies[] = {
      R"({"name":"No id","lastModificationDate":)" + time +
          R"(,"driveType":"TWO_PULLEY","solutionType":"EXISTING_DRIVE_DESIGN",)"
          R"("selectedBelt":[3],"driveDesignInputs":{}})",
      R"({"historyId":{"id":"x"},"name":"Id an object","lastModificationDate":)" + time + "}",
      R"({"historyId":true,"name":"Id a boolean"})",
      R"({"historyId":"t1","name":"Time a text","lastModificationDate":"yesterday"})",
      R"({"historyId":"t2","name":"No time","selectedBelt":"3"})",
      R"([{"historyId":"t3"}])",
      "null",
  };
  std::vector<std::string> ids;
  for (const auto& body : bodies) ids.push_back(emulator.storeRawRecord(email, body, "", true));

  FaultsMachine fresh(emulator, email);
  for (FaultsMachine* m : {&a, &fresh}) {
    ASSERT_TRUE(m->syncAsTheAppDoes());
    EXPECT_EQ(m->unreadable(), std::size(bodies));
    EXPECT_EQ(m->names(), (std::set<std::string>{"Good"}));
    for (auto& r : m->all()) EXPECT_FALSE(r->historyId.empty());
  }

  // Marked deleted (as exactly given: with their ids where they had one).
  const std::string deleted[] = {
      R"({"name":"No id","isDeleted":true})",
      R"({"historyId":{"id":"x"},"isDeleted":true})",
      R"({"historyId":true,"isDeleted":true})",
      R"({"historyId":"t1","isDeleted":true})",
      R"({"historyId":"t2","isDeleted":true})",
      R"({"isDeleted":true})",
      R"({"isDeleted":true})",
  };
  for (std::size_t i = 0; i < ids.size(); ++i) {
    emulator.storeRawRecord(email, deleted[i], ids[i], true);
  }
  for (FaultsMachine* m : {&a, &fresh}) {
    ASSERT_TRUE(m->syncAsTheAppDoes());
    EXPECT_EQ(m->unreadable(), 0u);
    EXPECT_EQ(m->names(), (std::set<std::string>{"Good"}));
  }
}

// A project whose create landed at the service while its answer was lost, and whose record there
// another client then replaced by one that cannot be read. The next push sends the create again
// (or, for a project deleted here meanwhile, claims it), is answered as a repeat of a record
// changed since, and fetches that record by its id. Before, such a copy failed every push ("GET
// answer is larger than 8 MiB", "nests deeper than 64 levels", a value of the wrong kind), or read
// as an empty record, which made the project an edit of nothing and removed it here; one naming
// another project's id made this project an edit of that one. Now it costs only this project:
// counted with the records that cannot be read, kept here as it was, the other changes go out,
// and once the record is mended at the service a later synchronisation settles it.
TEST_F(RecordFaultsTest, AServiceCopyFetchedByIdThatCannotBeReadCostsOnlyThatProject) {
  const std::string readable =
      R"("driveType":"TWO_PULLEY","solutionType":"EXISTING_DRIVE_DESIGN","selectedBelt":[3],)"
      R"("driveDesignInputs":{})";
  const struct {
    const char* label;
    std::string body;  // "%ID%" stands for another project's id
    bool exact;
    // How many records the synchronisation cannot read: a record served without an id is
    // counted by the listing, where it names nothing, and again as the project fetched by id.
    std::size_t counted;
  } cases[] = {
      {"a name of nine million characters", storedBody('"' + std::string(9'000'000, 'n') + '"'),
       false, 1},
      {"design inputs nested past the bound", storedBody(R"("Pump")", nested(64)), false, 1},
      {"a lone surrogate escape in the name", storedBody(R"("Pump \ud83d")"), false, 1},
      {"a byte that is no UTF-8 in the name", storedBody("\"Pump \xff\""), false, 1},
      {"values of the wrong kind", R"({"name":"Pump","selectedBelt":"3","driveDesignInputs":[]})",
       false, 1},
      {"the record of another project's id",
       R"({"historyId":"%ID%","name":"Pump elsewhere","lastModificationDate":1,)" + readable + "}",
       true, 1},
      {"no object", R"([{"name":"Pump"}])", true, 2},
  };
  int account = 0;
  for (const auto& c : cases) {
    for (const bool deletedHere : {false, true}) {
      SCOPED_TRACE(std::string(c.label) + (deletedHere ? ", deleted here" : ""));
      const std::string email = "fetched-" + std::to_string(account++) + "@example.com";
      registerUser(email);
      FaultsMachine m(emulator, email);
      // Another project, saved elsewhere.
      const std::string fan =
          *m.provider->saveDriveDesignRecord(*quorvel_test::sampleEntity("f")).historyId;
      auto pump = m.saveOffline("Pump");
      const std::string clientId = pump->historyId;
      // The create lands; its answer is lost.
      emulator.setFaults({{"dropAnswerOnCall", 2}, {"pathContains", "/drive-history"}});
      EXPECT_FALSE(m.syncAsTheAppDoes());
      emulator.clearFaults();
      auto landed = atService(m);
      ASSERT_TRUE(landed.count("Pump"));
      const std::string id = landed.at("Pump")->historyId;
      std::string body = c.body;
      if (const auto at = body.find("%ID%"); at != std::string::npos) body.replace(at, 4, fan);
      emulator.advanceClock(10);  // replaced after it was created, as the service's times tell
      emulator.storeRawRecord(email, body, id, c.exact);
      if (deletedHere) {
        pump = m.byName("Pump");
        pump->syncStatus = "deleted";
        pump->isDeleted = true;
        await(m.repo->updateDriveHistory(pump));
      }
      m.saveOffline("Other");

      for (int sync = 0; sync < 2; ++sync) {
        SCOPED_TRACE(sync);
        ASSERT_TRUE(m.syncAsTheAppDoes());
        EXPECT_EQ(m.unreadable(), c.counted);
        const auto kept = m.byName("Pump");
        ASSERT_TRUE(kept) << "the project stays here";
        EXPECT_EQ(kept->historyId, clientId);
        EXPECT_EQ(kept->syncStatus, deletedHere ? "deleted" : "created");
        EXPECT_TRUE(atService(m).count("Other")) << "the other change went up";
        ASSERT_TRUE(m.byName("Other"));
        EXPECT_EQ(m.byName("Other")->syncStatus, "synced");
        const auto fanHere = m.byName("Conveyor f");
        ASSERT_TRUE(fanHere);
        EXPECT_EQ(fanHere->historyId, fan);
        const auto fanThere = atService(m).at("Conveyor f");
        EXPECT_FALSE(fanThere->isDeleted);
        EXPECT_EQ(fanThere->historyId, fan) << "the other project is untouched";
      }

      // Mended at the service: settled as an edit made elsewhere, which wins over a deletion here
      // that came before it.
      emulator.storeRawRecord(email, storedBody(R"("Pump, mended")"), id);
      ASSERT_TRUE(m.syncAsTheAppDoes());
      EXPECT_EQ(m.unreadable(), 0u);
      EXPECT_EQ(m.names(), (std::set<std::string>{"Pump, mended", "Other", "Conveyor f"}));
      EXPECT_EQ(m.all().size(), 3u);
      for (auto& r : m.all()) EXPECT_EQ(r->syncStatus, "synced") << r->name;
      ASSERT_TRUE(m.byName("Pump, mended"));
      EXPECT_EQ(m.byName("Pump, mended")->historyId, id);
    }
  }
}

// The count of records at the service that cannot be read belongs to the account whose
// synchronisation counted them. After a sign-out and a sign-in to another account it used to be
// shown for that account, until one of its synchronisations succeeded; now it is not.
TEST_F(RecordFaultsTest, TheUnreadableCountIsShownForTheAccountItWasCountedFor) {
  const std::string first = "counted-first@example.com";
  const std::string second = "counted-second@example.com";
  registerUser(first);
  registerUser(second);
  FaultsMachine m(emulator, first);
  emulator.storeRawRecord(first, storedBody(R"("Cut \ud83d")"));
  ASSERT_TRUE(m.syncAsTheAppDoes());
  EXPECT_EQ(m.unreadable(), 1u);

  const auto signInAs = [&m](const std::string& email, const std::string& userId) {
    m.cubit->clear();
    m.vyrd->authenticationManager().clearStore();
    m.vyrd->authenticationManager().authenticateUser({email, vyrd::testing::kPassword});
    m.service->initialize(userId, kFaultsBoxKey);
  };
  signInAs(second, "user-2");
  // Its first synchronisation fails: the service is down.
  emulator.setFaults(
      {{"serverErrorStatus", 503}, {"serverErrorCount", 100}, {"pathContains", "/drive-history"}});
  EXPECT_FALSE(m.syncAsTheAppDoes());
  emulator.clearFaults();
  EXPECT_EQ(m.unreadable(), 0u) << "another account's count";
  EXPECT_EQ(m.service->unreadableAtService(), 0u);
  ASSERT_TRUE(m.syncAsTheAppDoes());
  EXPECT_EQ(m.unreadable(), 0u);

  signInAs(first, kFaultsUserId);
  ASSERT_TRUE(m.syncAsTheAppDoes());
  EXPECT_EQ(m.unreadable(), 1u);
}

// A project opened by its id while only the service holds it (not pulled yet), whose record there
// cannot be read: opening it fails with the reason, as the record is read by the listing's rule.
// A body that was no JSON object or not UTF-8 used to open as a blank project, and a record
// larger than 8 MiB failed as a lost transfer.
TEST_F(RecordFaultsTest, AProjectOpenedFromTheServiceThatCannotBeReadIsAnError) {
  const std::string email = "opened@example.com";
  registerUser(email);
  FaultsMachine m(emulator, email);
  const struct {
    const char* label;
    std::string body;
    bool exact;
  } cases[] = {
      {"no object", R"([{"name":"Pump"}])", true},
      {"a byte that is no UTF-8", storedBody("\"Pump \xff\""), false},
      {"a name of nine million characters", storedBody('"' + std::string(9'000'000, 'n') + '"'),
       false},
      {"nested past the bound", storedBody(R"("Pump")", nested(64)), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const std::string id = emulator.storeRawRecord(email, c.body, "", c.exact);
    EXPECT_THROW(await(m.service->getHistoryItem(id)), zelq::MalformedAnswerError);
  }
  const std::string good = emulator.storeRawRecord(email, storedBody(R"("Pump")"));
  const auto opened = await(m.service->getHistoryItem(good));
  ASSERT_TRUE(opened);
  EXPECT_EQ(opened->name, "Pump");
  EXPECT_EQ(opened->historyId, good);
}

// What goes out never holds a text longer than the application's fields do: the name and the
// texts of the design inputs are cut to the edit's limit of 300 characters, never through a
// character, on a create and on an update (a copy of an 8-million-character name used to be
// stored in full again). The local copy keeps what it holds.
TEST_F(RecordFaultsTest, TextsGoOutCutToWhatTheFieldsHold) {
  const std::string email = "long-texts@example.com";
  registerUser(email);
  FaultsMachine a(emulator, email);
  const std::string emoji = "\xF0\x9F\x98\x80";  // two UTF-16 units
  const struct {
    const char* label;
    std::string name;
    std::string sent;
  } cases[] = {
      {"a pair across the limit", std::string(299, 'n') + emoji + "tail", std::string(299, 'n')},
      {"a pair just inside", std::string(298, 'n') + emoji + "tail", std::string(298, 'n') + emoji},
      {"two-byte characters",
       [] {
         std::string s;
         for (int i = 0; i < 400; ++i) s += "\xC3\xA9";
         return s;
       }(),
       [] {
         std::string s;
         for (int i = 0; i < 300; ++i) s += "\xC3\xA9";
         return s;
       }()},
      {"a million characters", std::string(1'000'000, 'e'), std::string(300, 'e')},
      {"at the limit", std::string(300, 'x'), std::string(300, 'x')},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    auto record = a.saveOffline(c.name);
    record->newDriveDesignData->driveRShaftSize = c.name;
    await(a.repo->updateDriveHistory(record));
    ASSERT_TRUE(a.syncAsTheAppDoes());
    auto stored = atService(a);
    ASSERT_TRUE(stored.count(c.sent)) << "created";
    EXPECT_EQ(stored[c.sent]->newDriveDesignData->driveRShaftSize, c.sent);
    EXPECT_EQ(a.byName(c.name)->syncStatus, "synced");
    EXPECT_EQ(a.byName(c.name)->newDriveDesignData->driveRShaftSize, c.name) << "kept here";

    // An edit of something else sends the texts cut again.
    const auto local = a.byName(c.name);
    local->newDriveDesignData->driveRSpeed += 1;
    ASSERT_TRUE(await(a.cubit->updateRecord(local)).ok());
    ASSERT_TRUE(quorvel::testing::waitUntil([&] { return !a.cubit->isSyncing(); }));
    ASSERT_TRUE(a.syncAsTheAppDoes());
    stored = atService(a);
    ASSERT_TRUE(stored.count(c.sent)) << "updated";
    EXPECT_EQ(stored[c.sent]->newDriveDesignData->driveRSpeed,
              local->newDriveDesignData->driveRSpeed);
    EXPECT_EQ(a.byName(c.name)->syncStatus, "synced") << "its own version, not a change elsewhere";
    EXPECT_EQ(a.byName(c.name)->name, c.name);
    await(a.repo->removeDriveHistory(a.byName(c.name)));
  }
}

}  // namespace
}  // namespace quorvel
