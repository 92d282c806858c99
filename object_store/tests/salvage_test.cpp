// What a recovery takes from a damaged box: a file cut at any byte gives exactly the records of
// its whole pages, every row is taken once and the walk ends within its bounds, and a record
// that does not read whole is counted, never carried and never put over one that reads.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "object_store/box_file.h"
#include "object_store/database.h"
#include "object_store/store_error.h"
#include "test_records.h"

namespace object_store_test {
namespace {

using object_store::BoxFile;
using object_store::Database;
using object_store::Key;
using object_store::StoreError;
namespace fs = std::filesystem;

constexpr const char* kSalvagedBox = "cut";
const std::vector<std::uint8_t> kSalvageKey(32, 0x5A);
constexpr std::size_t kSalvagePage = 4096;

// Where a write's wait for the disk costs nothing, when there is such a place.
fs::path salvageFastFolder() {
  return fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
}

std::optional<std::vector<std::uint8_t>> salvageKeyFor(bool sealed) {
  return sealed ? std::optional(kSalvageKey) : std::nullopt;
}

std::vector<char> salvageBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<char>(std::istreambuf_iterator<char>(in), {});
}

void salvageWrite(const fs::path& path, const char* data, std::size_t size) {
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(data, static_cast<std::streamsize>(size));
}

void salvageSql(sqlite3* db, const std::string& sql) {
  char* error = nullptr;
  EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK)
      << sql << ": " << (error ? error : "");
  sqlite3_free(error);
}

std::string salvageTitle(int i) {
  return "record " + std::to_string(i) + " " + std::string(120 + i % 40, 'a' + i % 26);
}

// A whole box of `records` notes, and where the stored bytes of each record (by its count) end
// in the file.
struct WholeBox {
  std::vector<char> bytes;
  std::map<std::int64_t, std::size_t> ends;
};

WholeBox makeWholeBox(bool sealed, int records) {
  TempFolder folder(salvageFastFolder());
  fs::path file;
  {
    Database db(folder.path());
    registerTestAdapters(db);
    auto box = db.openBox<Note>(kSalvagedBox, salvageKeyFor(sealed));
    for (int i = 0; i < records; ++i)
      box->put("r" + std::to_string(i), makeNote(salvageTitle(i), i));
    file = db.boxPath(kSalvagedBox);
  }
  WholeBox whole{salvageBytes(file), {}};
  sqlite3* db = nullptr;
  EXPECT_EQ(sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db, "SELECT key, payload FROM records", -1, &st, nullptr);
  while (sqlite3_step(st) == SQLITE_ROW) {
    const char* key = static_cast<const char*>(sqlite3_column_blob(st, 0));
    const std::string text(key + 2, key + sqlite3_column_bytes(st, 0));
    const char* payload = static_cast<const char*>(sqlite3_column_blob(st, 1));
    const auto size = static_cast<std::size_t>(sqlite3_column_bytes(st, 1));
    const void* at = ::memmem(whole.bytes.data(), whole.bytes.size(), payload, size);
    EXPECT_NE(at, nullptr);
    if (at == nullptr) continue;
    whole.ends[std::stoll(text)] =
        static_cast<std::size_t>(static_cast<const char*>(at) - whole.bytes.data()) + size;
  }
  sqlite3_finalize(st);
  // One level of branch pages under the root, which comes first in the file: every whole page
  // before a cut is reached.
  sqlite3_prepare_v2(db,
                     "SELECT count(*) FROM dbstat WHERE name = 'records' AND pagetype = 'internal'",
                     -1, &st, nullptr);
  EXPECT_EQ(sqlite3_step(st), SQLITE_ROW);
  EXPECT_EQ(sqlite3_column_int(st, 0), 1);
  sqlite3_finalize(st);
  sqlite3_close(db);
  EXPECT_EQ(whole.ends.size(), static_cast<std::size_t>(records));
  return whole;
}

// A copy of a box cut short anywhere (a copy, restore or download that stopped at any byte): the
// page the cut runs through is read as missing, not as zeros, so the recovery carries exactly the
// records that lie in the whole pages before it, each as it was, and nothing else.
TEST(SalvageOfACutBox, EveryCutGivesExactlyTheRecordsOfTheWholePagesBeforeIt) {
  for (const bool sealed : {false, true}) {
    SCOPED_TRACE(sealed ? "sealed" : "plain");
    const WholeBox whole = makeWholeBox(sealed, 400);
    const std::size_t pages = whole.bytes.size() / kSalvagePage;
    ASSERT_EQ(whole.bytes.size() % kSalvagePage, 0u);
    std::vector<std::size_t> cuts;
    for (std::size_t page = 0; page < pages; ++page) {
      for (const std::size_t offset :
           {std::size_t{0}, std::size_t{1}, std::size_t{100}, kSalvagePage / 2, kSalvagePage - 1}) {
        if (page * kSalvagePage + offset > 0) cuts.push_back(page * kSalvagePage + offset);
      }
    }
    cuts.push_back(whole.bytes.size());
    TempFolder root(salvageFastFolder());
    int run = 0;
    for (const std::size_t cut : cuts) {
      SCOPED_TRACE("cut at " + std::to_string(cut) + " of " + std::to_string(whole.bytes.size()));
      std::set<std::int64_t> expected;
      for (const auto& [count, end] : whole.ends) {
        if (end <= cut / kSalvagePage * kSalvagePage) expected.insert(count);
      }
      const fs::path folder = root.path() / std::to_string(++run);
      Database db(folder);
      registerTestAdapters(db);
      const fs::path file = db.boxPath(kSalvagedBox);
      salvageWrite(file, whole.bytes.data(), cut);
      const auto recovery = db.recoverBox(kSalvagedBox, salvageKeyFor(sealed));
      ASSERT_TRUE(recovery);
      EXPECT_EQ(recovery->carried, expected.size());
      auto box = db.openBox<Note>(kSalvagedBox, salvageKeyFor(sealed));
      EXPECT_EQ(box->unreadableCount(), 0u);
      std::set<std::int64_t> carried;
      for (const auto& note : box->values()) {
        carried.insert(note->count);
        EXPECT_EQ(note->title, salvageTitle(static_cast<int>(note->count)));
        EXPECT_EQ(box->get("r" + std::to_string(note->count)), note);
      }
      EXPECT_EQ(carried, expected);
      box->close();
      fs::remove_all(folder);
    }
  }
}

// A damaged file whose records table lost its key (so a key can stand twice), holding `rows`
// in this order, as (key text, payload) with the payload's bytes as given.
void writeDamagedRows(const fs::path& file,
                      const std::vector<std::pair<std::string, std::vector<std::uint8_t>>>& rows) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  salvageSql(db, "CREATE TABLE meta(name TEXT PRIMARY KEY, value BLOB NOT NULL)");
  salvageSql(db, "CREATE TABLE records(key BLOB, payload BLOB NOT NULL)");
  salvageSql(db,
             "INSERT INTO meta VALUES('format', CAST('qvbox-1' AS BLOB)), "
             "('box', CAST('cut' AS BLOB)), ('cipher', CAST('none' AS BLOB))");
  for (const auto& [text, payload] : rows) {
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO records(key, payload) VALUES(?1, ?2)", -1, &st, nullptr);
    const Key key(text);
    const auto encoded = key.encoded();
    sqlite3_bind_blob(st, 1, encoded.data(), static_cast<int>(encoded.size()), SQLITE_TRANSIENT);
    sqlite3_bind_blob(st, 2, payload.data(), static_cast<int>(payload.size()), SQLITE_TRANSIENT);
    EXPECT_EQ(sqlite3_step(st), SQLITE_DONE);
    sqlite3_finalize(st);
  }
  sqlite3_close(db);
}

// A plain record's bytes as the store writes them.
std::vector<std::uint8_t> plainRecord(const std::string& title, std::int64_t count) {
  TempFolder scratch;
  fs::path file;
  {
    Database other(scratch.path());
    registerTestAdapters(other);
    other.openBox<Note>("scratch")->put("x", makeNote(title, count));
    file = other.boxPath("scratch");
  }
  sqlite3* db = nullptr;
  EXPECT_EQ(sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db, "SELECT payload FROM records", -1, &st, nullptr);
  EXPECT_EQ(sqlite3_step(st), SQLITE_ROW);
  const auto* data = static_cast<const std::uint8_t*>(sqlite3_column_blob(st, 0));
  std::vector<std::uint8_t> bytes(data, data + sqlite3_column_bytes(st, 0));
  sqlite3_finalize(st);
  sqlite3_close(db);
  return bytes;
}

// In a plain box a record is read whole or not at all: one whose bytes stop early, run on past
// the record, or were zeroed is counted as unreadable and not carried, and never takes the place
// of a record of the same key that reads, whichever row comes first.
TEST(SalvageOfADamagedBox, ARecordThatDoesNotReadWholeIsCountedAndNeverReplacesOneThatDoes) {
  TempFolder folder;
  Database db(folder.path());
  registerTestAdapters(db);
  const auto good = plainRecord("kept whole", 7);
  std::vector<std::uint8_t> cutShort(good.begin(), good.end() - 5);
  std::vector<std::uint8_t> zeroTail = good;
  std::fill(zeroTail.begin() + static_cast<std::ptrdiff_t>(zeroTail.size() / 2), zeroTail.end(), 0);
  std::vector<std::uint8_t> runsOn = good;
  runsOn.insert(runsOn.end(), 16, 0);
  const std::vector<std::uint8_t> zeros(good.size(), 0);
  writeDamagedRows(db.boxPath(kSalvagedBox), {{"a", good},
                                              {"a", zeros},
                                              {"b", cutShort},
                                              {"b", good},
                                              {"b", zeroTail},
                                              {"c", runsOn},
                                              {"d", zeroTail},
                                              {"e", good}});
  const auto recovery = db.recoverBox(kSalvagedBox);
  ASSERT_TRUE(recovery);
  EXPECT_EQ(recovery->carried, 3u);
  EXPECT_EQ(recovery->unreadable, 5u);
  auto box = db.openBox<Note>(kSalvagedBox);
  EXPECT_EQ(box->unreadableCount(), 0u);
  std::set<std::string> keys;
  for (const Key& key : box->keys()) keys.insert(key.textValue());
  EXPECT_EQ(keys, (std::set<std::string>{"a", "b", "e"}));
  for (const char* key : {"a", "b", "e"}) {
    ASSERT_TRUE(box->get(key)) << key;
    EXPECT_EQ(box->get(key)->title, "kept whole");
    EXPECT_EQ(box->get(key)->count, 7);
  }
}

// The walk is bounded in the rows it visits, the bytes it keeps and its time: a bound reached is
// a failure of its own kind, and nothing is moved.
TEST(SalvageBounds, ABoundReachedIsReportedAndChangesNothing) {
  const WholeBox whole = makeWholeBox(false, 400);
  struct Case {
    const char* what;
    BoxFile::SalvageBounds bounds;
  };
  const auto past = std::chrono::steady_clock::now() - std::chrono::seconds(1);
  const std::vector<Case> cases = {
      {"rows visited", {.steps = 50, .bytes = 1u << 30, .deadline = {}}},
      {"bytes kept", {.steps = 1u << 30, .bytes = 4000, .deadline = {}}},
      {"time", {.steps = 1u << 30, .bytes = 1u << 30, .deadline = past}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder folder;
    Database db(folder.path());
    const fs::path file = db.boxPath(kSalvagedBox);
    salvageWrite(file, whole.bytes.data(), whole.bytes.size() - kSalvagePage * 3 + 100);
    const auto before = salvageBytes(file);
    try {
      (void)BoxFile::salvage(file, kSalvagedBox, std::nullopt, c.bounds);
      ADD_FAILURE() << "no failure";
    } catch (const StoreError& e) {
      EXPECT_EQ(e.kind(), StoreError::Kind::beyondBounds) << e.what();
      EXPECT_EQ(e.file(), file.filename().string());
    }
    EXPECT_EQ(salvageBytes(file), before);
    // Bounds that the whole walk stays within.
    const auto rows = BoxFile::salvage(
        file, kSalvagedBox, std::nullopt,
        BoxFile::SalvageBounds{.steps = 5000, .bytes = whole.bytes.size(), .deadline = {}});
    EXPECT_GT(rows.rows.size(), 300u);
  }
}

}  // namespace
}  // namespace object_store_test
