#include "quorvel/drive_history/repos/drive_history_repo.h"

#include <gtest/gtest.h>

#include <sqlite3.h>
#include <sys/mount.h>

#include <QCoro/QCoroTask>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>
#include <iterator>

#include "quorvel/drive_history/repos/database.h"
#include "store_test_support.h"

namespace quorvel_test {
namespace {

using quorvel::DriveHistoryEntity;
using quorvel::DriveHistoryRepo;
using quorvel::DriveHistoryStoreError;
using StoreErrorKind = DriveHistoryStoreError::Kind;

std::int64_t nowMicros() {
  using namespace std::chrono;
  return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

template <typename Task>
std::optional<StoreErrorKind> failureOf(Task&& task) {
  try {
    await(std::forward<Task>(task));
  } catch (const DriveHistoryStoreError& e) {
    EXPECT_EQ(std::string(e.what()).find("Zm9v"), std::string::npos);
    return e.kind();
  }
  return std::nullopt;
}

std::vector<char> fileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<char>(std::istreambuf_iterator<char>(in), {});
}

// The sealed bytes of the box's one record, read with the database engine.
std::vector<char> storedPayload(const std::filesystem::path& path) {
  sqlite3* db = nullptr;
  sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db, "SELECT payload FROM records LIMIT 1", -1, &st, nullptr);
  std::vector<char> out;
  if (sqlite3_step(st) == SQLITE_ROW) {
    const char* data = static_cast<const char*>(sqlite3_column_blob(st, 0));
    out.assign(data, data + sqlite3_column_bytes(st, 0));
  }
  sqlite3_finalize(st);
  sqlite3_close(db);
  return out;
}

class DriveHistoryRepoTest : public ::testing::Test {
 protected:
  DriveHistoryRepoTest() { database = makeDatabase(); }
  std::unique_ptr<object_store::Database> makeDatabase() {
    auto db = std::make_unique<object_store::Database>(folder.path().toStdString());
    quorvel::Database::registerAdapters(*db);
    return db;
  }
  // A fresh store over the same folder, as after a restart of the application.
  void restart() {
    database.reset();
    database = makeDatabase();
  }
  DriveHistoryRepo makeRepo(const std::string& user, const std::string& key) {
    DriveHistoryRepo repo("", "", *database, secureStore);
    repo.initializeRepo(user, key);
    return repo;
  }

  QTemporaryDir folder;
  FakeStore secureStore;
  std::unique_ptr<object_store::Database> database;
  const std::string key = urlSafeKeyText('k');
};

TEST_F(DriveHistoryRepoTest, RecordsSurviveARestartWithTheRightKey) {
  {
    auto repo = makeRepo("u1", key);
    await(repo.saveDriveHistory(sampleEntity("srv-1")));
  }
  restart();
  auto repo = makeRepo("u1", key);
  auto stored = await(repo.getDriveHistory("srv-1"));
  ASSERT_NE(stored, nullptr);
  EXPECT_EQ(*stored, *sampleEntity("srv-1"));
  EXPECT_TRUE(database->isBoxOpen("drive_history_u1"));
}

TEST_F(DriveHistoryRepoTest, BadKeysAndUndecryptableBoxesFailExplicitlyAndWipeNothing) {
  {
    auto repo = makeRepo("u1", key);
    await(repo.saveDriveHistory(sampleEntity("srv-1")));
  }
  restart();
  const auto boxFile = database->boxPath("drive_history_u1");
  const auto before = fileBytes(boxFile);
  // 32 bytes of 0xFB: the standard alphabet would need '+' and '/'.
  const std::string standardAlphabet = QByteArray(32, '\xFB').toBase64().toStdString();
  const struct {
    std::string keyText;
    StoreErrorKind kind;
  } cases[] = {
      {urlSafeKeyText('x'), StoreErrorKind::undecryptable},
      {urlSafeKeyText('k', 31), StoreErrorKind::invalidKey},
      {urlSafeKeyText('k', 33), StoreErrorKind::invalidKey},
      {"not base64 at all!", StoreErrorKind::invalidKey},
      {standardAlphabet, StoreErrorKind::invalidKey},
      {"", StoreErrorKind::invalidKey},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keyText);
    auto repo = makeRepo("u1", c.keyText);
    EXPECT_EQ(failureOf(repo.getAllDriveHistories()), c.kind);
    EXPECT_EQ(failureOf(repo.saveDriveHistory(sampleEntity("srv-2"))), c.kind);
    EXPECT_EQ(fileBytes(boxFile), before);
  }
  auto repo = makeRepo("u1", key);
  const auto all = await(repo.getAllDriveHistories());
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all[0]->historyId, "srv-1");
}

TEST_F(DriveHistoryRepoTest, ADamagedRecordIsSetAsideUntouchedAndTheOthersAreServed) {
  {
    auto repo = makeRepo("u1", key);
    await(repo.saveDriveHistory(sampleEntity("srv-1")));
    await(repo.saveDriveHistory(sampleEntity("srv-2")));
  }
  database.reset();  // closed: every record is in the main file
  // Flip one byte in the middle of one sealed record: it no longer passes its tag.
  const auto boxFile = makeDatabase()->boxPath("drive_history_u1");
  auto bytes = fileBytes(boxFile);
  const auto payload = storedPayload(boxFile);
  ASSERT_GT(payload.size(), 100u);
  const auto at = std::search(bytes.begin(), bytes.end(), payload.begin(), payload.end());
  ASSERT_NE(at, bytes.end());
  const std::size_t offset = static_cast<std::size_t>(at - bytes.begin()) + payload.size() / 2;
  bytes[offset] = static_cast<char>(bytes[offset] ^ 0x10);
  {
    std::ofstream out(boxFile, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  const auto damagedRow = storedPayload(boxFile);
  database = makeDatabase();
  {
    auto repo = makeRepo("u1", key);
    const auto all = await(repo.getAllDriveHistories());
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(await(repo.unreadableRecordCount()), 1u);
    // The box stays usable, and writing on leaves the damaged record as it was.
    await(repo.saveNewRecord(std::nullopt, sampleEntity("new")));
    EXPECT_EQ(await(repo.getAllDriveHistories()).size(), 2u);
  }
  restart();
  auto repo = makeRepo("u1", key);
  EXPECT_EQ(await(repo.unreadableRecordCount()), 1u);
  EXPECT_EQ(storedPayload(boxFile), damagedRow);
}

// A user's box emptied to 0 bytes (a crashed copy, a sync tool) is damage, reported and kept; it
// is never taken for a new, empty box.
TEST_F(DriveHistoryRepoTest, AnEmptiedBoxFileIsDamagedAndIsKeptAsItWas) {
  {
    auto repo = makeRepo("u1", key);
    await(repo.saveDriveHistory(sampleEntity("srv-1")));
  }
  database.reset();
  const auto boxFile = makeDatabase()->boxPath("drive_history_u1");
  { std::ofstream out(boxFile, std::ios::binary | std::ios::trunc); }
  database = makeDatabase();
  auto repo = makeRepo("u1", key);
  EXPECT_EQ(failureOf(repo.getAllDriveHistories()), StoreErrorKind::damaged);
  EXPECT_EQ(failureOf(repo.saveDriveHistory(sampleEntity("srv-2"))), StoreErrorKind::damaged);
  EXPECT_EQ(std::filesystem::file_size(boxFile), 0u);
}

// One unreadable page makes the whole box damaged; recovering keeps the file beside, carries
// the readable projects over and makes the next synchronisation pull everything.
TEST_F(DriveHistoryRepoTest, ADamagedBoxIsRecoveredWithItsReadableProjects) {
  constexpr int kProjects = 40;
  {
    auto repo = makeRepo("u1", key);
    for (int i = 0; i < kProjects; ++i) {
      await(repo.saveDriveHistory(sampleEntity("srv-" + std::to_string(i))));
    }
  }
  database.reset();
  const auto boxFile = makeDatabase()->boxPath("drive_history_u1");
  ASSERT_TRUE(damageTablePageOf(boxFile, "srv-20"));
  const auto damaged = fileBytes(boxFile);
  database = makeDatabase();
  auto repo = makeRepo("u1", key);
  secureStore.add(DriveHistoryRepo::kLastSyncTimestampKey, "1700000000");
  EXPECT_EQ(failureOf(repo.getAllDriveHistories()), StoreErrorKind::damaged);
  EXPECT_FALSE(repo.boxIsNew());

  const std::size_t carried = await(repo.recoverDamagedBox());
  EXPECT_GT(carried, 30u);
  EXPECT_LT(carried, static_cast<std::size_t>(kProjects));
  EXPECT_EQ(fileBytes(boxFile.string() + "-unreadable-1"), damaged);
  const auto all = await(repo.getAllDriveHistories());
  EXPECT_EQ(all.size(), carried);
  EXPECT_EQ(await(repo.unreadableRecordCount()), 0u);
  EXPECT_FALSE(await(repo.getDriveHistory("srv-20")));
  ASSERT_TRUE(await(repo.getDriveHistory("srv-0")));
  EXPECT_EQ(await(repo.getDriveHistory("srv-0"))->name, sampleEntity("srv-0")->name);
  // The rest comes back from the service: the next synchronisation pulls from the start.
  EXPECT_TRUE(repo.boxIsNew());
  EXPECT_FALSE(secureStore.get(DriveHistoryRepo::kLastSyncTimestampKey));
  await(repo.saveNewRecord(std::nullopt, sampleEntity("new")));
  EXPECT_EQ(await(repo.getAllDriveHistories()).size(), carried + 1);
}

// A recovery the process does not live to finish is finished by the next open, which cannot tell
// that one began: from the moment a recovery is asked, the next synchronisation pulls everything,
// whether it completes or not.
TEST_F(DriveHistoryRepoTest, ARecoveryOnceAskedHasTheNextSynchronisationPullEverything) {
  {
    auto repo = makeRepo("u1", key);
    await(repo.saveDriveHistory(sampleEntity("srv-1")));
  }
  restart();
  const auto boxFile = database->boxPath("drive_history_u1");
  // A -shm that is a link: the recovery is refused before anything moves.
  std::filesystem::create_symlink(boxFile.parent_path() / "elsewhere", boxFile.string() + "-shm");
  auto repo = makeRepo("u1", key);
  secureStore.add(DriveHistoryRepo::kLastSyncTimestampKey, "1700000000");
  EXPECT_EQ(failureOf(repo.recoverDamagedBox()), StoreErrorKind::storage);
  EXPECT_FALSE(secureStore.get(DriveHistoryRepo::kLastSyncTimestampKey));
  EXPECT_FALSE(std::filesystem::exists(boxFile.string() + "-unreadable-1"));
}

// A disk that fails (full, read-only, a side file that is a link) is said in plain words, never
// as damage: nothing is offered for recovery, nothing is set aside, and the projects are shown
// again once the disk is well. The words name neither the box nor the database engine.
TEST_F(DriveHistoryRepoTest, ADiskFaultIsToldInPlainWordsAndTheProjectsComeBack) {
  struct Fault {
    const char* what;
    const char* words;
    bool tmpfs;
    std::function<void(const std::filesystem::path&folder, const std::filesystem::path&box)> start,
        stop;
  };
  const std::vector<Fault> faults = {
      {"a -shm that is a link",
       "The file \"drive_history_u1.qvbox-shm\" in Documents is a link to another file", false,
       [](const auto& folder, const auto& box) {
         std::filesystem::create_symlink(folder / "elsewhere", box.string() + "-shm");
       },
       [](const auto&, const auto& box) { std::filesystem::remove(box.string() + "-shm"); }},
      {"a full disk", "There is no room left in Documents", true,
       [](const auto& folder, const auto&) {
         std::ofstream filler(folder / "filler", std::ios::binary);
         const std::vector<char> block(4096, 'f');
         while (filler.write(block.data(), static_cast<std::streamsize>(block.size()))) {
           filler.flush();
         }
       },
       [](const auto& folder, const auto&) { std::filesystem::remove(folder / "filler"); }},
      {"a read-only Documents folder", "Documents cannot be written", true,
       [](const auto& folder, const auto&) {
         ASSERT_EQ(::mount("tmpfs", folder.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr), 0);
       },
       [](const auto& folder, const auto&) {
         ASSERT_EQ(::mount("tmpfs", folder.c_str(), "tmpfs", MS_REMOUNT, nullptr), 0);
       }},
  };
  for (const Fault& fault : faults) {
    SCOPED_TRACE(fault.what);
    const std::filesystem::path documents =
        std::filesystem::path(folder.path().toStdString()) / (std::string("docs-") + fault.what);
    std::filesystem::create_directories(documents);
    const bool mounted =
        fault.tmpfs && ::mount("tmpfs", documents.c_str(), "tmpfs", 0, "size=2m") == 0;
    if (fault.tmpfs && !mounted) continue;  // no tmpfs here: the store's own tests use a file layer
    std::filesystem::path box;
    {
      object_store::Database store(documents);
      quorvel::Database::registerAdapters(store);
      DriveHistoryRepo repo("", "", store, secureStore);
      repo.initializeRepo("u1", key);
      await(repo.saveDriveHistory(sampleEntity("srv-1")));
      box = store.boxPath("drive_history_u1");
    }
    {
      object_store::Database store(documents);
      quorvel::Database::registerAdapters(store);
      DriveHistoryRepo repo("", "", store, secureStore);
      repo.initializeRepo("u1", key);
      fault.start(documents, box);
      try {
        await(repo.getAllDriveHistories());
        ADD_FAILURE() << "read on a failing disk";
      } catch (const DriveHistoryStoreError& e) {
        EXPECT_EQ(e.kind(), StoreErrorKind::storage);
        const std::string text = e.what();
        EXPECT_NE(text.find(fault.words), std::string::npos) << text;
        // Only a file to blame is named (a link, for the user to replace), never the box.
        for (const char* hidden : {"could not be stored", "\"drive_history_u1\"", "SQLite",
                                   "database", "damaged", "disk I/O"}) {
          EXPECT_EQ(text.find(hidden), std::string::npos) << text;
        }
      }
      fault.stop(documents, box);
      EXPECT_FALSE(std::filesystem::exists(box.string() + "-unreadable-1"));
      // The same repository shows them once the disk is well.
      EXPECT_EQ(await(repo.getAllDriveHistories()).size(), 1u);
    }
    if (mounted) ::umount2(documents.c_str(), MNT_DETACH);
  }
}

// A home or Documents folder reached through a link (a linked /home, Documents moved to another
// disk and linked back) holds the projects like any other: made there when there are none,
// shown and saved when there are.
TEST_F(DriveHistoryRepoTest, ProjectsAreShownAndSavedThroughALinkedHomeOrDocumentsFolder) {
  namespace fs = std::filesystem;
  const fs::path root = folder.path().toStdString();
  fs::create_directories(root / "disk1/alice");
  fs::create_symlink(root / "disk1", root / "home");
  fs::create_directories(root / "disk2/documents");
  fs::create_directories(root / "plain/bob");
  fs::create_symlink(root / "disk2/documents", root / "plain/bob/Documents");
  const struct {
    const char* what;
    fs::path documents;
    fs::path real;
  } layouts[] = {
      {"a linked home", root / "home/alice/Documents", root / "disk1/alice/Documents"},
      {"a linked Documents folder", root / "plain/bob/Documents", root / "disk2/documents"},
  };
  for (const auto& layout : layouts) {
    SCOPED_TRACE(layout.what);
    // u1 has no box yet; u2's box was made before the folder was linked.
    {
      object_store::Database store(layout.real);
      quorvel::Database::registerAdapters(store);
      DriveHistoryRepo repo("", "", store, secureStore);
      repo.initializeRepo("u2", key);
      await(repo.saveNewRecord(std::nullopt, sampleEntity("earlier")));
    }
    for (const char* user : {"u1", "u2"}) {
      SCOPED_TRACE(user);
      const std::size_t before = std::string(user) == "u2" ? 1 : 0;
      {
        object_store::Database store(layout.documents);
        quorvel::Database::registerAdapters(store);
        DriveHistoryRepo repo("", "", store, secureStore);
        repo.initializeRepo(user, key);
        EXPECT_EQ(await(repo.getAllDriveHistories()).size(), before);
        await(repo.saveNewRecord(std::nullopt, sampleEntity("saved")));
        EXPECT_EQ(await(repo.getAllDriveHistories()).size(), before + 1);
      }
      // After a restart, through the link and where the files really are.
      for (const fs::path& where : {layout.documents, layout.real}) {
        object_store::Database store(where);
        quorvel::Database::registerAdapters(store);
        DriveHistoryRepo repo("", "", store, secureStore);
        repo.initializeRepo(user, key);
        EXPECT_EQ(await(repo.getAllDriveHistories()).size(), before + 1) << where;
      }
    }
  }
}

// The UI thread owns the live records and may go on editing one while its write runs on the
// worker: the write stores the record as it was when the write was asked for.
TEST_F(DriveHistoryRepoTest, AWriteStoresTheRecordAsItWasWhenAsked) {
  auto repo = makeRepo("u1", key);
  EXPECT_TRUE(await(repo.getAllDriveHistories()).empty());  // the box is open
  auto saved = sampleEntity("srv-1");
  saved->name = "asked";
  auto save = repo.saveDriveHistory(saved);
  saved->name = "edited while writing";
  await(std::move(save));

  auto pulled = sampleEntity("pulled");
  pulled->name = "asked";
  auto add = repo.addDriveHistory(pulled);
  pulled->name = "edited while writing";
  await(std::move(add));

  EXPECT_EQ(await(repo.getDriveHistory("srv-1")), saved);  // the live object is the caller's

  restart();
  auto reopened = makeRepo("u1", key);
  auto all = await(reopened.getAllDriveHistories());
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0]->historyId, "pulled");  // under the first automatic key
  EXPECT_EQ(all[0]->name, "asked");
  EXPECT_EQ(all[1]->name, "asked");

  auto stored = all[1];
  stored->description = "asked too";
  auto update = reopened.updateDriveHistory(stored);
  stored->description = "edited while writing";
  await(std::move(update));
  restart();
  auto again = makeRepo("u1", key);
  EXPECT_EQ(await(again.getDriveHistory("srv-1"))->description, "asked too");
}

// Quick successive saves of one project run on pool threads side by side; the one asked last
// must be what is stored, in memory and on disk, whichever thread finishes first.
TEST_F(DriveHistoryRepoTest, WritesOfOneRecordLandInTheOrderTheyWereAsked) {
  auto repo = makeRepo("u1", key);
  EXPECT_TRUE(await(repo.getAllDriveHistories()).empty());  // the box is open
  auto record = sampleEntity("srv-1");
  std::vector<QCoro::Task<>> writes;
  for (int i = 0; i < 64; ++i) {
    record->name = "version " + std::to_string(i);
    writes.push_back(i % 2 ? repo.updateDriveHistory(record) : repo.saveDriveHistory(record));
  }
  for (auto& write : writes) await(std::move(write));
  EXPECT_EQ(await(repo.getDriveHistory("srv-1"))->name, "version 63");

  restart();
  auto reopened = makeRepo("u1", key);
  EXPECT_EQ(await(reopened.getDriveHistory("srv-1"))->name, "version 63");
}

TEST_F(DriveHistoryRepoTest, SwitchingUsersOpensTheirOwnBoxAndTheSameUserKeepsTheOldKey) {
  DriveHistoryRepo repo("", "", *database, secureStore);
  repo.initializeRepo("u1", key);
  await(repo.saveDriveHistory(sampleEntity("a")));
  auto firstBox = repo.box();

  repo.initializeRepo("u1", urlSafeKeyText('z'));
  EXPECT_EQ(repo.uniqueKey(), key);
  EXPECT_EQ(await(repo._getTable()), firstBox);

  repo.initializeRepo("u2", urlSafeKeyText('z'));
  EXPECT_FALSE(firstBox->isOpen());
  EXPECT_EQ(repo.box(), nullptr);
  EXPECT_TRUE(await(repo.getAllDriveHistories()).empty());
  EXPECT_TRUE(database->isBoxOpen("drive_history_u2"));
  EXPECT_TRUE(std::filesystem::exists(database->boxPath("drive_history_u1")));

  // A box closed by other means is reopened by the next access.
  repo.box()->close();
  EXPECT_TRUE(await(repo._getTable())->isOpen());
  await(repo._closeTable());
  EXPECT_EQ(repo.box(), nullptr);
  EXPECT_FALSE(database->isBoxOpen("drive_history_u2"));
}

TEST_F(DriveHistoryRepoTest, PulledRecordsUnderIntegerKeysAreListedFirstButNotFoundById) {
  auto repo = makeRepo("u1", key);
  await(repo.saveDriveHistory(sampleEntity("b")));
  await(repo.saveDriveHistory(sampleEntity("a")));
  auto box = await(repo._getTable());
  box->add(sampleEntity("pulled"));
  std::vector<std::string> ids;
  for (const auto& e : await(repo.getAllDriveHistories())) ids.push_back(e->historyId);
  EXPECT_EQ(ids, (std::vector<std::string>{"pulled", "a", "b"}));
  EXPECT_EQ(await(repo.getDriveHistory("pulled")), nullptr);
  // Live objects: the list holds the box's own records.
  EXPECT_EQ(await(repo.getDriveHistory("a")), await(repo.getAllDriveHistories())[1]);
}

TEST_F(DriveHistoryRepoTest, SaveNewRecordVariants) {
  struct Case {
    std::string name;
    std::optional<zelq::DriveHistoryCreateResponse> response;
    std::optional<std::string> timestamp;
    std::string expectedKey;  // "" means microseconds digits
    std::string status;
    std::int64_t lastSyncedAt;  // -1: the record's lastModificationDate
  };
  const Case cases[] = {
      {"offline, never synced", std::nullopt, std::nullopt, "", "created", 0},
      {"offline after a sync", std::nullopt, "1700000500", "", "created", 1700000500},
      {"answer without id", zelq::DriveHistoryCreateResponse{}, "7", "", "created", 7},
      {"answer with empty id", zelq::DriveHistoryCreateResponse{""}, "7", "", "created", 7},
      {"answer with id", zelq::DriveHistoryCreateResponse{"srv-42"}, "abc", "srv-42", "synced", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.timestamp) {
      secureStore.add("last_sync_timestamp", *c.timestamp);
    } else {
      secureStore.del("last_sync_timestamp");
    }
    auto repo = makeRepo("user-" + std::to_string(&c - cases), key);
    auto record = sampleEntity("");
    record->name = "kept";
    const std::int64_t before = nowMicros();
    await(repo.saveNewRecord(c.response, record, {.title = "ignored", .description = "ignored"}));
    const std::int64_t after = nowMicros();
    const auto all = await(repo.getAllDriveHistories());
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0], record);
    EXPECT_EQ(record->name, "kept");
    EXPECT_EQ(record->description, "line 3");
    if (c.expectedKey.empty()) {
      const std::int64_t micros = std::stoll(record->historyId);
      EXPECT_EQ(std::to_string(micros), record->historyId);
      EXPECT_GE(micros, before);
      EXPECT_LE(micros, after);
      EXPECT_FALSE(record->isSynced);
    } else {
      EXPECT_EQ(record->historyId, c.expectedKey);
      EXPECT_TRUE(record->isSynced);
    }
    EXPECT_EQ(record->key(), object_store::Key(record->historyId));
    EXPECT_EQ(record->syncStatus, c.status);
    EXPECT_EQ(record->lastSyncedAt,
              c.lastSyncedAt < 0 ? record->lastModificationDate : c.lastSyncedAt);
  }
}

TEST_F(DriveHistoryRepoTest, ACorruptSyncTimestampFailsBeforeAnythingChanges) {
  secureStore.add("last_sync_timestamp", "12x");
  auto repo = makeRepo("u1", key);
  auto record = sampleEntity("");
  EXPECT_EQ(failureOf(repo.saveNewRecord(std::nullopt, record)), StoreErrorKind::invalidTimestamp);
  EXPECT_EQ(record->historyId, "");
  EXPECT_TRUE(await(repo.getAllDriveHistories()).empty());
}

TEST_F(DriveHistoryRepoTest, AnOfflineCopyIsANewUnsyncedRecordAndTheSourceIsUntouched) {
  auto repo = makeRepo("u1", key);
  auto source = sampleEntity("srv-1");
  source->isSynced = true;
  source->syncStatus = "synced";
  source->lastSyncedAt = 1700000100;
  await(repo.saveDriveHistory(source));
  const DriveHistoryEntity sourceBefore = *source;

  const std::int64_t beforeSeconds = nowMicros() / 1000000;
  await(repo.saveNewRecord(std::nullopt, source,
                           {.title = "Copy", .description = "copied", .shouldCloneObject = true}));
  const std::int64_t afterSeconds = nowMicros() / 1000000;

  EXPECT_EQ(*source, sourceBefore);
  EXPECT_EQ(source->key(), object_store::Key("srv-1"));
  const auto all = await(repo.getAllDriveHistories());
  ASSERT_EQ(all.size(), 2u);
  const auto copy = all[0] == source ? all[1] : all[0];
  EXPECT_EQ(copy->name, "Copy");
  EXPECT_EQ(copy->description, "copied");
  EXPECT_EQ(copy->syncStatus, "created");
  EXPECT_FALSE(copy->isSynced);
  EXPECT_GE(copy->dateOfCreation, beforeSeconds);
  EXPECT_LE(copy->dateOfCreation, afterSeconds);
  EXPECT_EQ(copy->lastModificationDate, copy->dateOfCreation);
  EXPECT_EQ(copy->newDriveDesignData, source->newDriveDesignData);
  EXPECT_EQ(copy->selectedBelt, source->selectedBelt);

  // An online copy takes the service's id.
  await(repo.saveNewRecord(zelq::DriveHistoryCreateResponse{"srv-2"}, source,
                           {.title = "Copy 2", .shouldCloneObject = true}));
  auto online = await(repo.getDriveHistory("srv-2"));
  ASSERT_NE(online, nullptr);
  EXPECT_EQ(online->name, "Copy 2");
  EXPECT_EQ(online->syncStatus, "synced");
  EXPECT_EQ(online->lastSyncedAt, online->lastModificationDate);
}

TEST_F(DriveHistoryRepoTest, CloneOfAStoredRecordBelongsToNoBoxAndSharesSubRecords) {
  auto repo = makeRepo("u1", key);
  await(repo.saveDriveHistory(sampleEntity("srv-1")));
  restart();
  auto reopened = makeRepo("u1", key);
  auto stored = await(reopened.getDriveHistory("srv-1"));
  ASSERT_TRUE(stored->isInBox());
  auto clone = DriveHistoryRepo::cloneObject(*stored);
  EXPECT_FALSE(clone->isInBox());
  EXPECT_EQ(*clone, *stored);
  EXPECT_EQ(clone->newDriveDesignData, stored->newDriveDesignData);
  EXPECT_EQ(clone->energySavingsData, stored->energySavingsData);
  EXPECT_EQ(clone->selectedBelt, stored->selectedBelt);
  // Saving the live record in place reaches the disk.
  stored->name = "renamed";
  stored->save();
  restart();
  auto again = makeRepo("u1", key);
  EXPECT_EQ(await(again.getDriveHistory("srv-1"))->name, "renamed");
}

TEST(DriveHistoryCreateResponse, ReadsTheIdAsText) {
  using zelq::DriveHistoryCreateResponse;
  EXPECT_EQ(DriveHistoryCreateResponse::fromJson({{"historyId", "h1"}}).historyId, "h1");
  EXPECT_EQ(DriveHistoryCreateResponse::fromJson({{"historyId", 42}}).historyId, "42");
  EXPECT_EQ(DriveHistoryCreateResponse::fromJson({{"historyId", nullptr}}).historyId, std::nullopt);
  EXPECT_EQ(DriveHistoryCreateResponse::fromJson({{"createdDate", 1}}).historyId, std::nullopt);
  EXPECT_EQ(DriveHistoryCreateResponse::fromJson(nlohmann::json()).historyId, std::nullopt);
}

}  // namespace
}  // namespace quorvel_test
