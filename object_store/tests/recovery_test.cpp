// Recovering a damaged box: a process that ends at any step of it loses none of what was
// recovered and doubles nothing, and a box cut short at its end gives up only the records past
// the cut.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdio.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <set>

#include "object_store/database.h"
#include "object_store/store_error.h"
#include "test_records.h"

namespace object_store_test {
namespace {

// Armed in a child process: it ends at its n-th move of a file (before making it), as a process
// killed there would.
int gEndAtMove = 0;
int gMoves = 0;
constexpr int kEndedStatus = 77;

void countMove() {
  if (gEndAtMove != 0 && ++gMoves == gEndAtMove) ::_exit(kEndedStatus);
}

}  // namespace
}  // namespace object_store_test

// Every way a file of the store is moved under another name passes here in this test program.
extern "C" int renameat2(int oldFolder, const char* from, int newFolder, const char* to,
                         unsigned int flags) noexcept {
  object_store_test::countMove();
  return static_cast<int>(::syscall(SYS_renameat2, oldFolder, from, newFolder, to, flags));
}
extern "C" int renameat(int oldFolder, const char* from, int newFolder, const char* to) noexcept {
  object_store_test::countMove();
  return static_cast<int>(::syscall(SYS_renameat2, oldFolder, from, newFolder, to, 0));
}
extern "C" int rename(const char* from, const char* to) noexcept {
  object_store_test::countMove();
  return static_cast<int>(::syscall(SYS_renameat2, AT_FDCWD, from, AT_FDCWD, to, 0));
}
extern "C" int link(const char* from, const char* to) noexcept {
  object_store_test::countMove();
  return static_cast<int>(::syscall(SYS_linkat, AT_FDCWD, from, AT_FDCWD, to, 0));
}

namespace object_store_test {
namespace {

using object_store::Database;
using object_store::Key;
using object_store::StoreError;
namespace fs = std::filesystem;

constexpr const char* kRecoveredBox = "hurt";

std::vector<char> recoveryBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<char>(std::istreambuf_iterator<char>(in), {});
}

void recoverySql(sqlite3* db, const char* sql) {
  char* error = nullptr;
  EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &error), SQLITE_OK) << sql << ": " << error;
  sqlite3_free(error);
}

// Runs `work` in a child process that ends at its n-th move of a file; true when it ended there,
// false when it ran to its end (or failed otherwise, which the test reports).
bool endedAtMove(int n, const std::function<void()>& work) {
  const pid_t child = ::fork();
  if (child == 0) {
    gEndAtMove = n;
    try {
      work();
    } catch (const std::exception& e) {
      ::fprintf(stderr, "child failed: %s\n", e.what());
      ::_exit(1);
    }
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status));
  const int code = WEXITSTATUS(status);
  EXPECT_TRUE(code == 0 || code == kEndedStatus) << "move " << n << ": exit " << code;
  return code == kEndedStatus;
}

// A plain box whose schema is not the box's (damaged: it does not open) with committed records
// in the file and five more only in its write-ahead log, which stays beside it with its
// shared-memory file. Returns the keys a recovery carries.
std::set<std::string> makeDamagedBox(const fs::path& folder) {
  std::set<std::string> keys;
  fs::path path;
  {
    Database db(folder);
    registerTestAdapters(db);
    auto box = db.openBox<Note>(kRecoveredBox);
    for (int i = 0; i < 20; ++i) {
      keys.insert("p" + std::to_string(i));
      box->put("p" + std::to_string(i), makeNote("project p" + std::to_string(i), i));
    }
    path = db.boxPath(kRecoveredBox);
  }
  sqlite3* raw = nullptr;
  EXPECT_EQ(sqlite3_open(path.c_str(), &raw), SQLITE_OK);
  sqlite3_db_config(raw, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  recoverySql(raw, "PRAGMA journal_mode=WAL");
  // The same records under "wp0".."wp4": a plain record's bytes do not name their key.
  recoverySql(raw,
              "INSERT INTO records(key, payload) SELECT x'0177' || substr(key, 2), payload "
              "FROM records WHERE key IN (x'017030', x'017031', x'017032', x'017033', x'017034')");
  recoverySql(raw, "CREATE TABLE extra(x)");
  sqlite3_close(raw);
  for (int i = 0; i < 5; ++i) keys.insert("wp" + std::to_string(i));
  EXPECT_TRUE(fs::exists(path.string() + "-wal"));
  return keys;
}

// Opens the box as the application does: a damaged one is recovered (the user's choice), then
// opened.
void openOrRecover(const fs::path& folder) {
  Database db(folder);
  registerTestAdapters(db);
  try {
    db.openBox<Note>(kRecoveredBox);
    return;
  } catch (const StoreError& e) {
    if (e.kind() != StoreError::Kind::damaged) throw;
  }
  db.recoverBox(kRecoveredBox);
  db.openBox<Note>(kRecoveredBox);
}

// Where a write's wait for the disk costs nothing, when there is such a place: a process ended
// here is the same as on a disk, and so are the files it leaves.
fs::path fastFolder() {
  return fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
}

void copyFolder(const fs::path& from, const fs::path& to) {
  fs::create_directories(to);
  for (const auto& entry : fs::directory_iterator(from)) {
    fs::copy_file(entry.path(), to / entry.path().filename());
  }
}

// The state every ended recovery must come to once the box is opened again: every record
// carried once, the damaged file and its log kept once, byte for byte, and nothing else left.
void expectRecovered(const fs::path& folder, const std::set<std::string>& keys,
                     const std::vector<char>& damaged, const std::vector<char>& log) {
  openOrRecover(folder);
  Database db(folder);
  registerTestAdapters(db);
  auto box = db.openBox<Note>(kRecoveredBox);
  std::set<std::string> found;
  for (const Key& key : box->keys()) found.insert(key.textValue());
  EXPECT_EQ(found, keys);
  EXPECT_EQ(box->length(), keys.size());
  EXPECT_EQ(box->unreadableCount(), 0u);
  ASSERT_TRUE(box->get("wp3"));
  EXPECT_EQ(box->get("wp3")->title, "project p3");
  box->close();
  std::set<std::string> files;
  for (const auto& entry : fs::directory_iterator(folder)) {
    files.insert(entry.path().filename().string());
  }
  const std::string file = std::string(kRecoveredBox) + ".qvbox";
  const std::string aside = file + "-unreadable-1";
  EXPECT_EQ(files, (std::set<std::string>{file, aside, aside + "-wal", aside + "-shm"}));
  EXPECT_EQ(recoveryBytes(folder / aside), damaged);
  EXPECT_EQ(recoveryBytes(folder / (aside + "-wal")), log);
}

TEST(RecoveryCutShort, AProcessEndedAtAnyStepOfARecoveryLosesAndDoublesNothing) {
  TempFolder root(fastFolder());
  const fs::path original = root.path() / "original";
  const auto keys = makeDamagedBox(original);
  const fs::path file = original / (std::string(kRecoveredBox) + ".qvbox");
  const auto damaged = recoveryBytes(file);
  const auto log = recoveryBytes(file.string() + "-wal");
  // Moves a recovery makes: the new box and the damaged file with its two side files.
  constexpr int kMaxMoves = 12;
  int moves = 0;
  for (int first = 1; first <= kMaxMoves; ++first) {
    SCOPED_TRACE("the recovery ended before its move " + std::to_string(first));
    const fs::path folder = root.path() / ("ended-" + std::to_string(first));
    copyFolder(original, folder);
    const bool ended = endedAtMove(first, [&] {
      Database db(folder);
      registerTestAdapters(db);
      db.recoverBox(kRecoveredBox);
    });
    if (!ended) {
      moves = first - 1;
      expectRecovered(folder, keys, damaged, log);
      break;
    }
    // The next open, itself ended at each of its moves, and then the one after it.
    for (int second = 1; second <= kMaxMoves; ++second) {
      SCOPED_TRACE("the next open ended before its move " + std::to_string(second));
      const fs::path again =
          root.path() / ("ended-" + std::to_string(first) + "-" + std::to_string(second));
      copyFolder(folder, again);
      const bool endedAgain = endedAtMove(second, [&] { openOrRecover(again); });
      expectRecovered(again, keys, damaged, log);
      if (!endedAgain) break;
    }
  }
  EXPECT_GE(moves, 4);
}

// A recovery past its commit point always ends, even when a file of another's took the name its
// damaged file was to move to (a log another program left there): the damaged file and its logs
// go together to the next free aside name, and the other file stays as it was.
TEST(RecoveryCutShort, ATakenAsideNameSendsTheDamagedFileToTheNextFreeOne) {
  TempFolder root(fastFolder());
  const fs::path original = root.path() / "original";
  const auto keys = makeDamagedBox(original);
  const std::string file = std::string(kRecoveredBox) + ".qvbox";
  const auto damaged = recoveryBytes(original / file);
  const auto log = recoveryBytes(original / (file + "-wal"));
  // Ended after the new box took its recovery's name (the first move), before the log moved.
  const fs::path folder = root.path() / "ended";
  copyFolder(original, folder);
  ASSERT_TRUE(endedAtMove(2, [&] {
    Database db(folder);
    registerTestAdapters(db);
    db.recoverBox(kRecoveredBox);
  }));
  ASSERT_TRUE(fs::exists(folder / (file + "-recovered-1")));
  const std::string foreign = "another program's log";
  std::ofstream(folder / (file + "-unreadable-1-wal")) << foreign;
  Database db(folder);
  registerTestAdapters(db);
  auto box = db.openBox<Note>(kRecoveredBox);
  std::set<std::string> found;
  for (const Key& key : box->keys()) found.insert(key.textValue());
  EXPECT_EQ(found, keys);
  box->close();
  std::set<std::string> files;
  for (const auto& entry : fs::directory_iterator(folder)) {
    files.insert(entry.path().filename().string());
  }
  const std::string next = file + "-unreadable-2";
  EXPECT_EQ(files, (std::set<std::string>{file, file + "-unreadable-1-wal", next, next + "-wal",
                                          next + "-shm"}));
  EXPECT_EQ(recoveryBytes(folder / next), damaged);
  EXPECT_EQ(recoveryBytes(folder / (next + "-wal")), log);
  const auto left = recoveryBytes(folder / (file + "-unreadable-1-wal"));
  EXPECT_EQ(std::string(left.begin(), left.end()), foreign);
}

// The stored payload of every row of the box file, by key text.
std::map<std::string, std::vector<char>> storedPayloads(const fs::path& path) {
  std::map<std::string, std::vector<char>> rows;
  sqlite3* db = nullptr;
  EXPECT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db, "SELECT key, payload FROM records", -1, &st, nullptr);
  while (sqlite3_step(st) == SQLITE_ROW) {
    const char* key = static_cast<const char*>(sqlite3_column_blob(st, 0));
    const char* payload = static_cast<const char*>(sqlite3_column_blob(st, 1));
    rows[std::string(key + 1, key + sqlite3_column_bytes(st, 0))] =
        std::vector<char>(payload, payload + sqlite3_column_bytes(st, 1));
  }
  sqlite3_finalize(st);
  sqlite3_close(db);
  return rows;
}

// A file cut short keeps its first pages: the records whose stored bytes lie wholly before the
// cut are readable, and a recovery carries each of them over, as it was; the count of the others
// is what the user is told is missing.
TEST(RecoveryOfATruncatedBox, EveryRecordBeforeTheCutIsCarriedOver) {
  constexpr int kRecords = 1500;
  constexpr std::size_t kPage = 4096;
  const std::vector<std::uint8_t> key(32, 0x2D);
  for (const bool sealed : {false, true}) {
    SCOPED_TRACE(sealed ? "sealed" : "plain");
    TempFolder whole(fastFolder());
    fs::path file;
    {
      Database db(whole.path());
      registerTestAdapters(db);
      auto box = sealed ? db.openBox<Note>(kRecoveredBox, key) : db.openBox<Note>(kRecoveredBox);
      for (int i = 0; i < kRecords; ++i) {
        box->put("r" + std::to_string(i),
                 makeNote("record " + std::to_string(i) + " " + std::string(150, 'x'), i));
      }
      file = db.boxPath(kRecoveredBox);
    }
    const auto bytes = recoveryBytes(file);
    // Where each record's stored bytes end in the file.
    std::map<std::string, std::size_t> ends;
    for (const auto& [text, payload] : storedPayloads(file)) {
      const void* at = ::memmem(bytes.data(), bytes.size(), payload.data(), payload.size());
      ASSERT_NE(at, nullptr);
      ends[text] =
          static_cast<std::size_t>(static_cast<const char*>(at) - bytes.data()) + payload.size();
    }
    ASSERT_EQ(ends.size(), static_cast<std::size_t>(kRecords));
    const std::size_t pages = bytes.size() / kPage;
    // At the first page (the meta table lost), at whole pages through the file, and inside a page.
    const std::vector<std::size_t> cuts = {kPage, pages * 3 / 10 * kPage, pages * 6 / 10 * kPage,
                                           pages * 6 / 10 * kPage + 1000, (pages - 1) * kPage};
    for (const std::size_t cut : cuts) {
      SCOPED_TRACE("cut at " + std::to_string(cut) + " of " + std::to_string(bytes.size()));
      // The records whose stored bytes lie before the cut, and before its page's start.
      std::set<std::string> before;
      std::set<std::string> beforePage;
      for (const auto& [text, end] : ends) {
        if (end <= cut) before.insert(text);
        if (end <= cut / kPage * kPage) beforePage.insert(text);
      }
      TempFolder folder;
      const fs::path cutFile = folder.path() / file.filename();
      {
        std::ofstream out(cutFile, std::ios::binary);
        out.write(bytes.data(), static_cast<std::streamsize>(cut));
      }
      Database db(folder.path());
      registerTestAdapters(db);
      const auto keyOrNone = sealed ? std::optional(key) : std::nullopt;
      EXPECT_THROW(db.openBox<Note>(kRecoveredBox, keyOrNone), StoreError);
      const auto recovery = db.recoverBox(kRecoveredBox, keyOrNone);
      ASSERT_TRUE(recovery);
      EXPECT_EQ(recoveryBytes(recovery->setAside).size(), cut);
      auto box = db.openBox<Note>(kRecoveredBox, keyOrNone);
      std::set<std::string> carried;
      for (const auto& note : box->values()) {
        const std::string text = "r" + std::to_string(note->count);
        carried.insert(text);
        EXPECT_EQ(note->title.substr(0, note->title.find(' ', 7)),
                  "record " + std::to_string(note->count));
        EXPECT_EQ(box->get(text), note);
      }
      if (cut % kPage == 0) {
        EXPECT_EQ(box->length(), recovery->carried);
        EXPECT_EQ(box->unreadableCount(), 0u);
        EXPECT_EQ(carried, before);
      } else {
        // The page the cut runs through is read as far as it goes: a plain record whose bytes
        // run past the cut is carried as it is stored, and the box sets it aside as unreadable;
        // a sealed one fails its tag and is not carried.
        EXPECT_EQ(box->length() + box->unreadableCount(), recovery->carried);
        if (sealed) {
          EXPECT_EQ(box->unreadableCount(), 0u);
        }
        EXPECT_TRUE(
            std::includes(carried.begin(), carried.end(), beforePage.begin(), beforePage.end()));
        EXPECT_TRUE(std::includes(before.begin(), before.end(), carried.begin(), carried.end()));
      }
      if (cut > kPage * 2) {
        EXPECT_GT(carried.size(), static_cast<std::size_t>(kRecords) / 5);
      }
    }
  }
}

}  // namespace
}  // namespace object_store_test
