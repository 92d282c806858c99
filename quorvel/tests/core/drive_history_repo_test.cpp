#include "drive_history/repos/drive_history_repo.h"

#include <gtest/gtest.h>

#include <QCoro/QCoroTask>
#include <QTemporaryDir>
#include <chrono>
#include <fstream>
#include <iterator>

#include "drive_history/repos/database.h"
#include "store_test_support.h"

namespace quorvel_test {
namespace {

using quorvel::DriveHistoryEntity;
using quorvel::DriveHistoryRepo;
using quorvel::DriveHistoryStoreError;
using Kind = DriveHistoryStoreError::Kind;

std::int64_t nowMicros() {
  using namespace std::chrono;
  return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

template <typename Task>
std::optional<Kind> failureOf(Task&& task) {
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
    Kind kind;
  } cases[] = {
      {urlSafeKeyText('x'), Kind::undecryptable},  {urlSafeKeyText('k', 31), Kind::invalidKey},
      {urlSafeKeyText('k', 33), Kind::invalidKey}, {"not base64 at all!", Kind::invalidKey},
      {standardAlphabet, Kind::invalidKey},        {"", Kind::invalidKey},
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
  EXPECT_EQ(failureOf(repo.saveNewRecord(std::nullopt, record)), Kind::invalidTimestamp);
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
