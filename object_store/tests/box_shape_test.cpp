// A box file of another shape than the store makes is damaged, and a box that fails to open keeps
// every byte of its file and of the logs beside it.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "object_store/database.h"
#include "object_store/store_error.h"
#include "test_records.h"

namespace object_store_test {
namespace {

using object_store::Database;
using object_store::Key;
using object_store::StoreError;
namespace fs = std::filesystem;

const std::vector<std::uint8_t> kKey(32, 0x21);

std::optional<std::vector<std::uint8_t>> keyFor(bool sealed) {
  return sealed ? std::optional(kKey) : std::nullopt;
}

std::vector<char> bytesOf(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<char>(std::istreambuf_iterator<char>(in), {});
}

void writeBytes(const fs::path& path, const std::vector<char>& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void execSql(const fs::path& file, const std::string& sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  char* error = nullptr;
  const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
  EXPECT_EQ(rc, SQLITE_OK) << sql << ": " << (error ? error : "");
  sqlite3_free(error);
  sqlite3_close(db);
}

// Every file of the box: the file itself and each log beside it, with its bytes (absent: none).
using Files = std::vector<std::pair<std::string, std::optional<std::vector<char>>>>;
Files filesOf(const fs::path& file) {
  Files files;
  for (const char* suffix : {"", "-wal", "-journal"}) {
    const fs::path path = file.string() + suffix;
    files.emplace_back(suffix, fs::exists(path) ? std::optional(bytesOf(path)) : std::nullopt);
  }
  return files;
}

void restore(const fs::path& file, const Files& files) {
  for (const auto& [suffix, bytes] : files) {
    const fs::path path = file.string() + suffix;
    fs::remove(path);
    if (bytes) writeBytes(path, *bytes);
  }
}

void expectDamaged(const std::function<void()>& attempt, const std::string& what) {
  try {
    attempt();
    ADD_FAILURE() << what << ": taken for a box";
  } catch (const StoreError& e) {
    EXPECT_EQ(e.kind(), StoreError::Kind::damaged) << what << ": " << e.what();
  }
}

void makeBox(const fs::path& folder, const std::string& name, bool sealed) {
  Database db(folder);
  registerTestAdapters(db);
  auto box = db.openBox<Note>(name, keyFor(sealed));
  box->put("a", makeNote("first", 1));
  box->put(Key(7), makeNote("second", 2));
}

// Leaves a log beside a box file, as a process that stopped in the middle of its work does: a
// write-ahead log holding a write, or the hot journal of a write that spilled into the file. The
// write changes nothing of the box's shape once taken into account or rolled back.
struct LeftLog {
  const char* what;
  const char* sql;  // run on the file; the files are taken before the connection closes
  const char* suffix;
};

const LeftLog kLeftLogs[] = {
    {"no log", nullptr, nullptr},
    {"a write-ahead log",
     "PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0; PRAGMA user_version=7", "-wal"},
    {"a hot journal",
     "PRAGMA journal_mode=DELETE; PRAGMA cache_size=1; BEGIN IMMEDIATE; CREATE TABLE pad(x);"
     "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200) "
     "INSERT INTO pad SELECT zeroblob(2000) FROM n",
     "-journal"},
};

void leaveLog(const fs::path& file, const LeftLog& log) {
  if (log.sql == nullptr) return;
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  char* error = nullptr;
  ASSERT_EQ(sqlite3_exec(db, log.sql, nullptr, nullptr, &error), SQLITE_OK) << error;
  const Files left = filesOf(file);
  sqlite3_close(db);
  restore(file, left);
  ASSERT_TRUE(fs::exists(file.string() + log.suffix)) << log.what;
}

// A records table without its key took every put as one more row and served the old value on
// the next open; a trigger or a view undid or redirected writes behind the store; a key stored
// as a text beside the same key as a blob took the place of what was put, and came back after a
// deletion. Each such box is reported damaged, opening or sealing it writes nothing to the file
// or the log beside it, and its records can still be recovered into a box of the right shape.
TEST(BoxShape, ABoxOfAnotherShapeIsDamagedAndKeptAsItIs) {
  const std::pair<const char*, const char*> shapes[] = {
      {"records without a key",
       "CREATE TABLE r(key BLOB, payload BLOB NOT NULL); INSERT INTO r SELECT * FROM records;"
       "DROP TABLE records; ALTER TABLE r RENAME TO records;"},
      {"records without row ids",
       "CREATE TABLE r(key BLOB PRIMARY KEY, payload BLOB NOT NULL) WITHOUT ROWID;"
       "INSERT INTO r SELECT * FROM records; DROP TABLE records; ALTER TABLE r RENAME TO records;"},
      {"a column more", "ALTER TABLE records ADD COLUMN extra BLOB"},
      {"a trigger that undoes writes",
       "CREATE TRIGGER undo AFTER UPDATE ON records BEGIN "
       "UPDATE records SET payload = old.payload WHERE key = new.key; END"},
      {"a trigger that keeps deleted records",
       "CREATE TRIGGER keep BEFORE DELETE ON records BEGIN SELECT RAISE(IGNORE); END"},
      {"a trigger on the meta table",
       "CREATE TRIGGER m AFTER INSERT ON meta BEGIN DELETE FROM records; END"},
      {"a view", "CREATE VIEW everything AS SELECT * FROM records"},
      {"an index of its own", "CREATE INDEX by_payload ON records(payload)"},
      {"another table", "CREATE TABLE extra(x)"},
      {"a key as a text beside the same key as a blob",
       "INSERT INTO records SELECT CAST(key AS TEXT), payload FROM records WHERE key = x'0161'"},
      {"a key only as a text", "UPDATE records SET key = CAST(key AS TEXT) WHERE key = x'0161'"},
      {"a meta name as a blob",
       "INSERT INTO meta SELECT CAST(name AS BLOB), value FROM meta WHERE name = 'cipher'"},
  };
  for (const bool sealed : {false, true}) {
    for (const LeftLog& log : kLeftLogs) {
      for (const auto& [shape, sql] : shapes) {
        const std::string what =
            std::string(sealed ? "sealed, " : "plain, ") + shape + ", " + log.what;
        SCOPED_TRACE(what);
        TempFolder folder;
        const fs::path file = folder.path() / "notes.qvbox";
        makeBox(folder.path(), "notes", sealed);
        execSql(file, std::string("PRAGMA journal_mode=DELETE;") + sql);
        leaveLog(file, log);
        const Files before = filesOf(file);

        Database db(folder.path());
        registerTestAdapters(db);
        expectDamaged([&] { db.openBox<Note>("notes", keyFor(sealed)); }, what);
        if (!sealed) expectDamaged([&] { db.encryptBox("notes", kKey); }, what + " (sealing)");
        EXPECT_EQ(filesOf(file), before) << what;

        const auto recovery = db.recoverBox("notes", keyFor(sealed));
        ASSERT_TRUE(recovery) << what;
        EXPECT_EQ(filesOf(recovery->setAside), before) << what;
        auto box = db.openBox<Note>("notes", keyFor(sealed));
        EXPECT_EQ(box->length(), 2u) << what;
        EXPECT_EQ(box->get("a")->title, "first") << what;
        box->put("a", makeNote("changed", 3));
        box->remove(Key(7));
        box->close();
        auto again = db.openBox<Note>("notes", keyFor(sealed));
        EXPECT_EQ(again->get("a")->title, "changed") << what;
        EXPECT_EQ(again->length(), 1u) << what;
      }
    }
  }
}

// A key index that disagrees with the rows: the entry of "a" points at the row of key 7, so the
// row of "a" cannot be found by its key. Reads served key 7's record under "a", and a put of "a"
// replaced key 7's row. Such a box is damaged and kept as it is, and recovery, which reads the
// rows themselves, carries both records.
TEST(BoxShape, ABoxWhoseKeyIndexDisagreesWithItsRowsIsDamaged) {
  for (const bool sealed : {false, true}) {
    SCOPED_TRACE(sealed ? "sealed" : "plain");
    TempFolder folder;
    const fs::path file = folder.path() / "notes.qvbox";
    {
      Database db(folder.path());
      registerTestAdapters(db);
      auto box = db.openBox<Note>("notes", keyFor(sealed));
      box->put(Key(7), makeNote("second", 2));  // row 1
      box->put("a", makeNote("first", 1));      // row 2
    }
    execSql(file, "PRAGMA journal_mode=DELETE");
    std::vector<char> bytes = bytesOf(file);
    // The index entry of "a": a record of a 2-byte blob and a 1-byte integer, 0x01 'a' and row 2.
    const std::string entry("\x03\x10\x01\x01\x61\x02", 6);
    const auto at = std::search(bytes.begin(), bytes.end(), entry.begin(), entry.end());
    ASSERT_NE(at, bytes.end());
    ASSERT_EQ(std::search(at + 1, bytes.end(), entry.begin(), entry.end()), bytes.end());
    *(at + 5) = 0x01;
    writeBytes(file, bytes);
    const Files before = filesOf(file);

    Database db(folder.path());
    registerTestAdapters(db);
    expectDamaged([&] { db.openBox<Note>("notes", keyFor(sealed)); }, "opening");
    if (!sealed) expectDamaged([&] { db.encryptBox("notes", kKey); }, "sealing");
    EXPECT_EQ(filesOf(file), before);

    ASSERT_TRUE(db.recoverBox("notes", keyFor(sealed)));
    auto box = db.openBox<Note>("notes", keyFor(sealed));
    EXPECT_EQ(box->length(), 2u);
    EXPECT_EQ(box->get("a")->title, "first");
    EXPECT_EQ(box->get(Key(7))->title, "second");
  }
}

// SQLite's own statistics tables (made by ANALYZE, as the sqlite3 tool or a maintenance run
// does) only guide its query planner: such a box is no damage. It is sealed when plain, opens,
// takes a write and a deletion, and opens again with both.
TEST(BoxShape, ABoxWithSqlitesStatisticsTablesIsABox) {
  const LeftLog analyzed[] = {
      {"ANALYZE", "ANALYZE", nullptr},
      {"ANALYZE, then VACUUM", "ANALYZE; VACUUM", nullptr},
      {"ANALYZE left in a write-ahead log",
       "PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0; ANALYZE", "-wal"},
  };
  for (const bool sealed : {false, true}) {
    for (const LeftLog& change : analyzed) {
      const std::string what = std::string(sealed ? "sealed, " : "plain, ") + change.what;
      SCOPED_TRACE(what);
      TempFolder folder;
      const fs::path file = folder.path() / "notes.qvbox";
      makeBox(folder.path(), "notes", sealed);
      if (change.suffix == nullptr) {
        execSql(file, change.sql);
      } else {
        leaveLog(file, change);
      }
      Database db(folder.path());
      registerTestAdapters(db);
      EXPECT_EQ(db.encryptBox("notes", kKey), !sealed);
      auto box = db.openBox<Note>("notes", kKey);
      EXPECT_EQ(box->length(), 2u);
      box->put("a", makeNote("changed", 3));
      box->remove(Key(7));
      box->close();
      auto again = db.openBox<Note>("notes", kKey);
      EXPECT_EQ(again->get("a")->title, "changed");
      EXPECT_EQ(again->length(), 1u);
    }
  }
}

// The box's files as a process killed in the middle of its work leaves them: a write-ahead log
// holding writes that never reached the file, or the journal of a write that did not finish.
struct Crash {
  const char* what;
  std::function<void(const fs::path& folder, const fs::path& file)> make;
  // Records the box holds once its log is taken into account.
  std::size_t records;
};

const Crash kCrashes[] = {
    {"a write-ahead log",
     [](const fs::path& folder, const fs::path& file) {
       Files crashed;
       {
         Database db(folder);
         registerTestAdapters(db);
         auto box = db.openBox<Note>("notes", kKey);
         for (int i = 0; i < 5; ++i) box->put("log" + std::to_string(i), makeNote("in log", i));
         crashed = filesOf(file);
       }
       ASSERT_TRUE(crashed[1].second) << "the log is there";
       restore(file, crashed);
     },
     7},
    {"a trigger only in the write-ahead log",
     [](const fs::path&, const fs::path& file) {
       sqlite3* db = nullptr;
       ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
       ASSERT_EQ(sqlite3_exec(db,
                              "PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0;"
                              "CREATE TRIGGER keep BEFORE DELETE ON records BEGIN "
                              "SELECT RAISE(IGNORE); END",
                              nullptr, nullptr, nullptr),
                 SQLITE_OK);
       const Files crashed = filesOf(file);
       sqlite3_close(db);
       restore(file, crashed);
     },
     0},
    {"a rollback journal",
     [](const fs::path&, const fs::path& file) {
       sqlite3* db = nullptr;
       ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
       ASSERT_EQ(sqlite3_exec(db,
                              "PRAGMA journal_mode=DELETE; PRAGMA cache_size=1; BEGIN IMMEDIATE;"
                              "DELETE FROM records; WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL "
                              "SELECT i + 1 FROM n WHERE i < 200) INSERT INTO records "
                              "SELECT randomblob(16), zeroblob(2000) FROM n",
                              nullptr, nullptr, nullptr),
                 SQLITE_OK);
       // Pages written over in the file, the journal synced with its magic: a hot journal.
       const Files crashed = filesOf(file);
       sqlite3_close(db);
       ASSERT_TRUE(crashed[2].second) << "the journal is there";
       ASSERT_EQ(static_cast<unsigned char>(crashed[2].second->at(0)), 0xd9);
       restore(file, crashed);
     },
     2},
};

// A box that fails to open (damaged, another box's file, or a wrong key) with a log beside it:
// the failed open folded the log into the file and deleted it. Now every byte of the file and
// its logs stays; a good box with the same log opens as crash recovery always did.
TEST(BoxShape, AFailedOpenChangesNoByteOfTheBoxOrItsLogs) {
  for (const Crash& crash : kCrashes) {
    SCOPED_TRACE(crash.what);
    TempFolder folder;
    const fs::path file = folder.path() / "notes.qvbox";
    makeBox(folder.path(), "notes", true);
    crash.make(folder.path(), file);
    const Files crashed = filesOf(file);

    // The same files under another box's name: that box is damaged.
    const fs::path copy = folder.path() / "other.qvbox";
    restore(copy, crashed);
    Database db(folder.path());
    registerTestAdapters(db);
    expectDamaged([&] { db.openBox<Note>("other", kKey); }, "another box's file");
    EXPECT_EQ(filesOf(copy), crashed) << "another box's file";

    if (crash.records == 0) {
      // The log makes the box itself one of another shape.
      expectDamaged([&] { db.openBox<Note>("notes", kKey); }, "its own name");
      EXPECT_EQ(filesOf(file), crashed);
      continue;
    }
    try {
      db.openBox<Note>("notes", std::vector<std::uint8_t>(32, 0x22));
      ADD_FAILURE() << "opened with a wrong key";
    } catch (const StoreError& e) {
      EXPECT_EQ(e.kind(), StoreError::Kind::undecryptable) << e.what();
    }
    EXPECT_EQ(filesOf(file), crashed) << "a wrong key";

    auto box = db.openBox<Note>("notes", kKey);
    EXPECT_EQ(box->length(), crash.records);
    EXPECT_EQ(box->get("a")->title, "first");
    box->put("after", makeNote("after", 9));
    box->close();
    EXPECT_EQ(db.openBox<Note>("notes", kKey)->length(), crash.records + 1);
    // No copy made for the check is left behind.
    for (const auto& entry : fs::directory_iterator(folder.path())) {
      EXPECT_EQ(entry.path().filename().string().find("-check"), std::string::npos) << entry.path();
    }
  }
}

}  // namespace
}  // namespace object_store_test
