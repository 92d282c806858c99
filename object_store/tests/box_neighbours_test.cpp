// A box beside other processes and other files: two processes sealing one plain box at once seal
// each record once; scratch files a killed process left are removed at the next open; a box name
// that is a link to another program's database changes nothing of it.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <condition_variable>
#include <fstream>
#include <iterator>
#include <mutex>
#include <set>
#include <thread>

#include "faulty_vfs.h"
#include "object_store/box_disk.h"
#include "object_store/database.h"
#include "object_store/store_error.h"
#include "test_records.h"

namespace object_store_test {
namespace {

using object_store::Database;
using object_store::Key;
using object_store::StoreError;
namespace fs = std::filesystem;

const std::vector<std::uint8_t> kNeighbourKey(32, 0x3C);
constexpr std::int64_t kNeighbourRecords = 30;

std::vector<char> neighbourBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<char>(std::istreambuf_iterator<char>(in), {});
}

void runSql(sqlite3* db, const char* sql) {
  char* error = nullptr;
  EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &error), SQLITE_OK) << sql << ": " << error;
  sqlite3_free(error);
}

void fillPlain(const fs::path& folder, const std::string& name) {
  Database db(folder);
  registerTestAdapters(db);
  auto box = db.openBox<Note>(name);
  for (std::int64_t i = 0; i < kNeighbourRecords; ++i) box->put(Key(i), makeNote("plain", i));
}

TEST(BoxNeighbours, TwoSealersOfOnePlainBoxSealEachRecordOnce) {
  FaultyVfs vfs;
  TempFolder folder;
  fillPlain(folder.path(), "queue");
  Database first(folder.path());
  Database second(folder.path());
  // A third process holds the write lock until both sealers wait for it, so that both have
  // looked at the box before either can seal it.
  sqlite3* holder = nullptr;
  ASSERT_EQ(sqlite3_open(first.boxPath("queue").c_str(), &holder), SQLITE_OK);
  runSql(holder, "BEGIN IMMEDIATE");
  std::mutex mutex;
  std::condition_variable changed;
  std::set<std::thread::id> waiting;
  vfs.onWriteLockBusy([&] {
    std::lock_guard lock(mutex);
    waiting.insert(std::this_thread::get_id());
    changed.notify_all();
  });
  bool sealedByFirst = false;
  bool sealedBySecond = false;
  std::thread a([&] { sealedByFirst = first.encryptBox("queue", kNeighbourKey); });
  std::thread b([&] { sealedBySecond = second.encryptBox("queue", kNeighbourKey); });
  {
    std::unique_lock lock(mutex);
    changed.wait(lock, [&] { return waiting.count(a.get_id()) != 0 && waiting.count(b.get_id()); });
  }
  runSql(holder, "ROLLBACK");
  sqlite3_close(holder);
  a.join();
  b.join();
  vfs.onWriteLockBusy({});
  EXPECT_NE(sealedByFirst, sealedBySecond);
  Database db(folder.path());
  registerTestAdapters(db);
  auto box = db.openBox<Note>("queue", kNeighbourKey);
  EXPECT_EQ(box->length(), static_cast<std::size_t>(kNeighbourRecords));
  EXPECT_EQ(box->unreadableCount(), 0U);
}

// The process id of a process that has ended.
pid_t endedProcess() {
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  int status = 0;
  ::waitpid(child, &status, 0);
  return child;
}

TEST(BoxNeighbours, ScratchFilesOfEndedProcessesGoAtTheNextOpenAndLiveOnesStay) {
  TempFolder folder;
  fillPlain(folder.path(), "notes");
  const fs::path box = Database(folder.path()).boxPath("notes");
  // A scratch file of this (running) process: "<box>-check-<pid>.<start>-XXXXXX".
  const fs::path live = object_store::uniqueScratch(box, "notes", object_store::kCheckScratchTag);
  const std::string liveName = live.filename().string();
  const std::string mark = liveName.substr(box.filename().string().size() + 7);
  const std::string pid = mark.substr(0, mark.find('.'));
  const std::string start = mark.substr(mark.find('.') + 1, mark.rfind('-') - mark.find('.') - 1);
  const std::string ended = std::to_string(endedProcess());
  const std::string prefix = box.string();
  // A killed check of the plain box: a copy of it, every record in the clear.
  const std::vector<std::string> dead = {
      prefix + "-check-" + ended + "." + start + "-aB3dE9",
      prefix + "-check-" + ended + "." + start + "-aB3dE9-journal",
      prefix + "-new-" + ended + "." + start + "-Zz9yY8",
      // The same process id, now another process (it started at another time).
      prefix + "-new-" + pid + "." + start + "1-Qq1Ww2",
      // Named before names carried their creator.
      prefix + "-check-Xy12Z9",
  };
  for (const auto& file : dead) fs::copy_file(box, file);
  // Other files of the folder that only look alike.
  const std::vector<std::string> others = {prefix + "-unreadable-1", prefix + "-check-notes"};
  for (const auto& file : others) std::ofstream(file) << "kept";

  EXPECT_TRUE(Database(folder.path()).encryptBox("notes", kNeighbourKey));
  for (const auto& file : dead) EXPECT_FALSE(fs::exists(file)) << file;
  for (const auto& file : others) EXPECT_TRUE(fs::exists(file)) << file;
  EXPECT_TRUE(fs::exists(live));

  // The next open after that process ended removes its file too.
  const std::string afterEnd = prefix + "-check-" + ended + "." + start + "-Cc4Dd5";
  fs::rename(live, afterEnd);
  Database db(folder.path());
  registerTestAdapters(db);
  EXPECT_EQ(db.openBox<Note>("notes", kNeighbourKey)->length(),
            static_cast<std::size_t>(kNeighbourRecords));
  EXPECT_FALSE(fs::exists(afterEnd));
}

TEST(BoxNeighbours, ABoxNameLinkedToAnotherDatabaseChangesNothingOfIt) {
  TempFolder folder;
  const fs::path other = folder.path() / "other.sqlite";
  {
    // Another program's database in WAL mode with rows only in its log, as while it runs.
    const fs::path live = folder.path() / "live.sqlite";
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(live.c_str(), &db), SQLITE_OK);
    runSql(db, "PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0");
    runSql(db, "CREATE TABLE t(x); INSERT INTO t VALUES ('in the log')");
    fs::copy_file(live, other);
    fs::copy_file(live.string() + "-wal", other.string() + "-wal");
    sqlite3_close(db);
  }
  Database db(folder.path());
  registerTestAdapters(db);
  const fs::path box = db.boxPath("linked");
  fs::create_symlink(other, box);
  const auto bytes = neighbourBytes(other);
  const auto log = neighbourBytes(other.string() + "-wal");
  const std::vector<std::pair<const char*, std::function<void()>>> attempts = {
      {"open", [&] { db.openBox<Note>("linked", kNeighbourKey); }},
      {"open plain", [&] { db.openBox<Note>("linked"); }},
      {"seal", [&] { db.encryptBox("linked", kNeighbourKey); }},
      {"recover", [&] { db.recoverBox("linked", kNeighbourKey); }},
  };
  for (const auto& [what, attempt] : attempts) {
    try {
      attempt();
      ADD_FAILURE() << what << ": the link was taken for a box";
    } catch (const StoreError& e) {
      EXPECT_EQ(e.kind(), StoreError::Kind::io) << what << ": " << e.what();
    }
    EXPECT_EQ(neighbourBytes(other), bytes) << what;
    ASSERT_TRUE(fs::exists(other.string() + "-wal")) << what;
    EXPECT_EQ(neighbourBytes(other.string() + "-wal"), log) << what;
    EXPECT_FALSE(fs::exists(other.string() + "-shm")) << what;
    EXPECT_TRUE(fs::is_symlink(box)) << what;
  }
}

}  // namespace
}  // namespace object_store_test
