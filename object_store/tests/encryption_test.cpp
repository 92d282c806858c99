/*
 * Exercises encrypted and plain box files from the outside. Boxes are written through Database,
 * the files are then inspected or damaged as raw bytes or through plain SQLite calls, and the box
 * is opened again to see which StoreError kind comes back. Most tests also compare the file's
 * bytes before and after a refused open, because a refusal must leave the stored data as it was.
 * Order matters throughout: a Database is scoped so that it ends before its file is altered or
 * reopened. The last test checks the cipher alone, without any file.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>

#include "object_store/box_cipher.h"
#include "object_store/database.h"
#include "test_records.h"

namespace object_store_test {
namespace {

using object_store::Database;
using object_store::Key;
using object_store::StoreError;

// The fill byte stands for the key's identity: 7 is the right key and 8 a wrong one in the box
// tests. The size parameter exists to build keys one byte too short or too long, 31 or 33.
std::vector<std::uint8_t> keyOf(std::uint8_t fill, std::size_t size = 32) {
  return std::vector<std::uint8_t>(size, fill);
}

// A file that can't be opened gives an empty vector rather than an error, so callers that need
// content have to check for it themselves.
std::vector<char> fileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<char>(std::istreambuf_iterator<char>(in), {});
}

// Truncation makes the file hold exactly the given bytes, so an empty vector leaves a file of 0
// bytes.
void writeFileBytes(const std::filesystem::path& path, const std::vector<char>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Reads the first row's payload as it lies in the table, going around Database so that nothing is
// decrypted. Any SQLite failure ends as an empty result, since stepping or finalizing a null
// statement returns no row and does no harm.
std::vector<char> storedPayload(const std::filesystem::path& path) {
  sqlite3* db = nullptr;
  sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db, "SELECT payload FROM records LIMIT 1", -1, &st, nullptr);
  std::vector<char> out;
  if (sqlite3_step(st) == SQLITE_ROW) {
    const char* data = static_cast<const char*>(sqlite3_column_blob(st, 0));
    // The bytes are copied here because the column pointer is valid only until the statement is
    // finalized.
    out.assign(data, data + sqlite3_column_bytes(st, 0));
  }
  sqlite3_finalize(st);
  sqlite3_close(db);
  return out;
}

class BoxEncryption : public ::testing::Test {
 protected:
  // Leaves two records behind, one under a text key and one under the integer key 3, so tests
  // cover both key types. The Database is local, so each test starts from a file that no one here
  // holds open.
  void SetUp() override {
    Database db(folder.path());
    registerTestAdapters(db);
    auto box = db.openBox<Note>("secret", keyOf(7));
    box->put("a", makeNote("plain words that must not show", 1, "tag words"));
    box->put(Key(3), makeNote("second", 2));
  }
  std::filesystem::path boxFile() const { return folder.path() / "secret.qvbox"; }
  // Returns the kind of error that opening gives, using a new Database for each attempt so that no
  // earlier one influences it. If the box does open, the test is already failed, and the returned
  // io is a kind that none of the callers expect.
  StoreError::Kind openFails(const std::optional<std::vector<std::uint8_t>>& key) {
    Database db(folder.path());
    registerTestAdapters(db);
    try {
      db.openBox<Note>("secret", key);
    } catch (const StoreError& e) {
      return e.kind();
    }
    ADD_FAILURE() << "the box opened";
    return StoreError::Kind::io;
  }
  // Shows that both records from SetUp still read back with the right key. The length is asserted
  // first, so a lost record stops this helper before get's result is dereferenced; the calling
  // test itself goes on.
  void expectIntact() {
    Database db(folder.path());
    registerTestAdapters(db);
    auto box = db.openBox<Note>("secret", keyOf(7));
    ASSERT_EQ(box->length(), 2u);
    EXPECT_EQ(box->get("a")->title, "plain words that must not show");
    EXPECT_EQ(box->get(Key(3))->count, 2);
  }
  TempFolder folder;
};

TEST_F(BoxEncryption, NoPlainTextReachesTheFile) {
  const auto bytes = fileBytes(boxFile());
  const std::string text(bytes.begin(), bytes.end());
  EXPECT_EQ(text.find("plain words"), std::string::npos);
  EXPECT_EQ(text.find("tag words"), std::string::npos);
  // Without this, a file that had simply lost its records would pass the two searches above.
  expectIntact();
}

TEST_F(BoxEncryption, WrongKeysFailWithoutTouchingTheFile) {
  const auto before = fileBytes(boxFile());
  // A key of valid length that doesn't fit and a missing key give the same kind, while a key of
  // the wrong length is reported as a bad argument.
  EXPECT_EQ(openFails(keyOf(8)), StoreError::Kind::undecryptable);
  EXPECT_EQ(openFails(std::nullopt), StoreError::Kind::undecryptable);
  EXPECT_EQ(openFails(keyOf(7, 31)), StoreError::Kind::invalidArgument);
  EXPECT_EQ(openFails(keyOf(7, 33)), StoreError::Kind::invalidArgument);
  EXPECT_EQ(fileBytes(boxFile()), before);
  expectIntact();
}

TEST_F(BoxEncryption, AFlippedByteInARecordSetsOnlyThatRecordAsideUntouched) {
  const auto payload = storedPayload(boxFile());
  // Sealing adds 28 bytes, a 12-byte nonce and a 16-byte tag, so a longer payload is sure to hold
  // encrypted content as well.
  ASSERT_GT(payload.size(), 28u);
  auto bytes = fileBytes(boxFile());
  // Finding the payload in the raw file needs it to be stored in one piece, which holds for a
  // record small enough to fit in a single database page.
  const auto at = std::search(bytes.begin(), bytes.end(), payload.begin(), payload.end());
  ASSERT_NE(at, bytes.end());
  const std::size_t offset = static_cast<std::size_t>(at - bytes.begin()) + payload.size() / 2;
  // XOR with 1 changes the byte whatever its value was, so the damage can't turn out to be a
  // no-op.
  bytes[offset] = static_cast<char>(bytes[offset] ^ 0x01);
  writeFileBytes(boxFile(), bytes);
  // Taken after the damage, this is the state the row must keep. The later comparison also relies
  // on the same row still coming first in the table.
  const auto damagedRow = storedPayload(boxFile());

  {
    Database db(folder.path());
    registerTestAdapters(db);
    auto box = db.openBox<Note>("secret", keyOf(7));
    EXPECT_EQ(box->unreadableCount(), 1u);
    ASSERT_EQ(box->unreadableKeys().size(), 1u);
    const Key damaged = box->unreadableKeys()[0];
    ASSERT_EQ(box->length(), 1u);
    EXPECT_EQ(box->get(damaged), nullptr);
    // Which of the two records the query returned first is not assumed; the branch checks
    // whichever one was left whole.
    if (damaged == Key(3)) {
      EXPECT_EQ(box->get("a")->title, "plain words that must not show");
    } else {
      EXPECT_EQ(box->get(Key(3))->count, 2);
    }
    // Writing on: removing the damaged key leaves it, an automatic key passes it by.
    box->remove(damaged);
    // The next automatic key is one above the highest integer key, and 3 counts even when its
    // record is the unreadable one. Handing out 3 again would overwrite data that might still be
    // recovered.
    EXPECT_EQ(box->add(makeNote("next", 5)), Key(4));
    box->put("b", makeNote("other", 6));
  }
  EXPECT_EQ(storedPayload(boxFile()), damagedRow);
  Database db(folder.path());
  registerTestAdapters(db);
  auto box = db.openBox<Note>("secret", keyOf(7));
  EXPECT_EQ(box->unreadableCount(), 1u);
  // The undamaged record plus the two written above make 3; the damaged one is counted apart.
  EXPECT_EQ(box->length(), 3u);
}

TEST_F(BoxEncryption, RecordsMovedToAnotherKeyAreSetAsideAndACopiedBoxIsDetected) {
  // Swap the two payloads: each is sealed with its own key as associated data.
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(boxFile().c_str(), &db), SQLITE_OK);
  // The temporary copy keeps the original payloads, because an update reading from records itself
  // could pick up a value it had just changed. With exactly two rows, "the other key" names one
  // row: "a" gets the payload of 3, and 3 gets that of "a".
  ASSERT_EQ(sqlite3_exec(db,
                         "CREATE TEMP TABLE t AS SELECT key, payload FROM records;"
                         "UPDATE records SET payload = (SELECT payload FROM t WHERE t.key <> "
                         "records.key);",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(db);
  {
    Database store(folder.path());
    registerTestAdapters(store);
    auto box = store.openBox<Note>("secret", keyOf(7));
    // The key is right and the bytes are unaltered, so it is only the binding to the record key
    // that makes both fail.
    EXPECT_EQ(box->length(), 0u);
    EXPECT_EQ(box->unreadableCount(), 2u);
  }

  // A file copied under another box name is not that box.
  std::filesystem::copy_file(boxFile(), folder.path() / "other.qvbox");
  Database other(folder.path());
  registerTestAdapters(other);
  try {
    other.openBox<Note>("other", keyOf(7));
    ADD_FAILURE() << "a copied box opened under another name";
  } catch (const StoreError& e) {
    // The encryption key is the right one, so the mismatch of names has to show up as damage and
    // not as undecryptable.
    EXPECT_EQ(e.kind(), StoreError::Kind::damaged);
  }
}

// Flips the last byte of a meta value (inside its tag), or drops the value.
void damageMeta(const std::filesystem::path& file, const std::string& name, bool drop) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db, "SELECT value FROM meta WHERE name = ?1", -1, &st, nullptr);
  sqlite3_bind_text(st, 1, name.c_str(), -1, SQLITE_TRANSIENT);
  ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
  const auto* data = static_cast<const unsigned char*>(sqlite3_column_blob(st, 0));
  // A copy is needed because finalizing the statement below ends the life of the blob's memory.
  std::vector<unsigned char> value(data, data + sqlite3_column_bytes(st, 0));
  sqlite3_finalize(st);
  value.back() ^= 0x01;
  // Only the UPDATE has a second parameter, which is why the value is bound only when it isn't
  // dropped.
  sqlite3_prepare_v2(
      db, drop ? "DELETE FROM meta WHERE name = ?1" : "UPDATE meta SET value = ?2 WHERE name = ?1",
      -1, &st, nullptr);
  sqlite3_bind_text(st, 1, name.c_str(), -1, SQLITE_TRANSIENT);
  if (!drop)
    sqlite3_bind_blob(st, 2, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
  EXPECT_EQ(sqlite3_step(st), SQLITE_DONE);
  sqlite3_finalize(st);
  sqlite3_close(db);
}

// Checks that a damaged key check is told apart from a wrong key as long as something else in the
// file can prove the key: a record or the second copy of the check. The right key must then give
// damaged and a wrong one undecryptable.
TEST_F(BoxEncryption, ADamagedKeyCheckIsDamageNotAWrongKey) {
  struct Case {
    const char* what;
    bool emptyBox;
    // Names of the meta values to flip; empty when the case only drops the check.
    std::vector<std::string> flipped;
    bool dropCheck = false;
  };
  const Case cases[] = {
      {"flipped check, records prove the key", false, {"check"}},
      {"flipped check, second copy proves the key", true, {"check"}},
      {"missing check", true, {}, true},
      {"both copies flipped, records prove the key", false, {"check", "check2"}},
  };
  for (const auto& c : cases) {
    TempFolder fresh;
    // The empty box has no records to prove a key with, so there the outcome rests on the meta
    // values alone.
    const std::string name = c.emptyBox ? "empty" : "secret";
    const auto file = fresh.path() / (name + ".qvbox");
    {
      Database db(fresh.path());
      registerTestAdapters(db);
      auto box = db.openBox<Note>(name, keyOf(7));
      if (!c.emptyBox) box->put("a", makeNote("kept", 1));
    }
    for (const auto& meta : c.flipped) damageMeta(file, meta, false);
    if (c.dropCheck) damageMeta(file, "check", true);
    // Taken after the damage was done, so the comparison at the end covers just the two refused
    // opens.
    const auto before = fileBytes(file);
    Database db(fresh.path());
    registerTestAdapters(db);
    // Each pair is a key and the error it must give. With the check gone, both keys report damage;
    // with it flipped, key 8 still fails against the remaining evidence and is reported as a wrong
    // key.
    for (const auto& [key, kind] :
         {std::pair{keyOf(7), StoreError::Kind::damaged},
          std::pair{keyOf(8),
                    c.dropCheck ? StoreError::Kind::damaged : StoreError::Kind::undecryptable}}) {
      try {
        db.openBox<Note>(name, key);
        ADD_FAILURE() << c.what << ": the box opened";
      } catch (const StoreError& e) {
        EXPECT_EQ(e.kind(), kind) << c.what << ": " << e.what();
      }
    }
    EXPECT_EQ(fileBytes(file), before) << c.what;
  }
}

// Opening must not take an existing but empty file for a box yet to be created, as that would hide
// the loss of its content. Both cases run with and without a key, since the rule doesn't depend on
// encryption.
TEST(BoxFiles, AnEmptiedBoxFileIsDamagedNotNewAndIsKept) {
  struct Case {
    const char* what;
    std::function<void(const std::filesystem::path&)> make;
  };
  const Case cases[] = {
      {"0 bytes", [](const auto& file) { writeFileBytes(file, {}); }},
      {"a database without the box's tables",
       [](const auto& file) {
         sqlite3* db = nullptr;
         sqlite3_open(file.c_str(), &db);
         // Setting the version forces a write. SQLite creates its file lazily, so without it this
         // case would be another file of 0 bytes.
         sqlite3_exec(db, "PRAGMA user_version = 1", nullptr, nullptr, nullptr);
         sqlite3_close(db);
       }},
  };
  for (const auto& c : cases) {
    for (const bool encrypted : {true, false}) {
      TempFolder folder;
      const auto file = folder.path() / "drive_history_u1.qvbox";
      c.make(file);
      const auto before = fileBytes(file);
      Database db(folder.path());
      registerTestAdapters(db);
      try {
        db.openBox<Note>("drive_history_u1", encrypted ? std::optional(keyOf(7)) : std::nullopt);
        ADD_FAILURE() << c.what << ": opened as a new box";
      } catch (const StoreError& e) {
        EXPECT_EQ(e.kind(), StoreError::Kind::damaged) << c.what;
      }
      EXPECT_EQ(fileBytes(file), before) << c.what;
    }
  }
  // A new box is made complete under its name; nothing of its making is left behind.
  TempFolder folder;
  Database db(folder.path());
  registerTestAdapters(db);
  db.openBox<Note>("fresh", keyOf(7))->put("a", makeNote("one", 1));
  // The search matches anywhere in the name, so side files of a temporary, such as one ending in
  // -wal, are caught too. The box's own fresh.qvbox-wal doesn't match and may exist while db is
  // alive.
  for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
    EXPECT_EQ(entry.path().filename().string().find("fresh.qvbox-new"), std::string::npos)
        << entry.path();
  }
}

// A file that keeps its meta table but lost its records table is no box: whatever journal mode
// it is in, opening (or sealing) it reports it damaged and leaves every byte as it was.
TEST(BoxFiles, ABoxFileWithoutItsRecordsTableIsDamagedAndUntouched) {
  for (const bool encrypted : {true, false}) {
    for (const char* journal : {"DELETE", "WAL"}) {
      SCOPED_TRACE(std::string(encrypted ? "sealed, " : "plain, ") + journal);
      TempFolder folder;
      const auto file = folder.path() / "app_events.qvbox";
      const auto key = encrypted ? std::optional(keyOf(7)) : std::nullopt;
      {
        Database db(folder.path());
        registerTestAdapters(db);
        db.openBox<Note>("app_events", key)->add(makeNote("queued", 1));
      }
      sqlite3* raw = nullptr;
      ASSERT_EQ(sqlite3_open(file.c_str(), &raw), SQLITE_OK);
      // The checkpoint moves everything from the log into the main file and empties the log, so
      // the bytes read below hold the complete state. In DELETE mode there is no log and it does
      // nothing.
      const std::string sql = std::string("PRAGMA journal_mode=") + journal +
                              "; DROP TABLE records; PRAGMA wal_checkpoint(TRUNCATE);";
      ASSERT_EQ(sqlite3_exec(raw, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
      sqlite3_close(raw);
      const auto before = fileBytes(file);

      Database db(folder.path());
      registerTestAdapters(db);
      // Sealing must report the damage as well, even for a box that is already sealed, rather than
      // answer that there is nothing to do.
      const std::function<void()> attempts[] = {
          [&] { db.openBox<Note>("app_events", key); },
          [&] { db.encryptBox("app_events", keyOf(7)); },
      };
      for (const auto& attempt : attempts) {
        try {
          attempt();
          ADD_FAILURE() << "the box was taken for one";
        } catch (const StoreError& e) {
          EXPECT_EQ(e.kind(), StoreError::Kind::damaged) << e.what();
        }
      }
      // Compared after both attempts, so neither opening nor sealing may have written to the file,
      // not even to change its journal mode.
      EXPECT_EQ(fileBytes(file), before);
    }
  }
}

// A box file lost while its write-ahead log stayed: a new box under the name must not take the
// old log for its own (old records back, or "malformed" for good).
TEST(BoxFiles, ALostBoxsLeftoverLogIsSetAsideBeforeANewBoxTakesTheName) {
  for (const bool encrypted : {true, false}) {
    SCOPED_TRACE(encrypted ? "sealed" : "plain");
    TempFolder folder;
    const auto file = folder.path() / "drive_history_u1.qvbox";
    const auto key = encrypted ? std::optional(keyOf(7)) : std::nullopt;
    std::vector<char> log;
    {
      Database db(folder.path());
      registerTestAdapters(db);
      auto box = db.openBox<Note>("drive_history_u1", key);
      // The log has to be copied while the box is open, because SQLite normally folds it into the
      // main file and deletes it when the last connection closes.
      for (int i = 0; i < 20; ++i) box->put("p" + std::to_string(i), makeNote("old", i));
      // The log as a killed process leaves it: every write still in it.
      log = fileBytes(file.string() + "-wal");
      // An empty log would make the rest of the test pass without testing anything.
      ASSERT_FALSE(log.empty());
    }
    // Closing the box removed its log, so the saved copy is put back next to a main file that no
    // longer exists.
    std::filesystem::remove(file);
    writeFileBytes(file.string() + "-wal", log);
    {
      Database db(folder.path());
      registerTestAdapters(db);
      auto box = db.openBox<Note>("drive_history_u1", key);
      // None of the 20 old records may come back, neither as readable ones nor as unreadable ones.
      EXPECT_EQ(box->length(), 0u);
      EXPECT_EQ(box->unreadableCount(), 0u);
      box->put("new", makeNote("saved at once", 1));
    }
    // The old log is kept aside, whole; the new box reopens with what was written to it.
    EXPECT_EQ(fileBytes(file.string() + "-unreadable-1-wal"), log);
    Database db(folder.path());
    registerTestAdapters(db);
    auto box = db.openBox<Note>("drive_history_u1", key);
    // Reopening shows that the write reached the new box's own files and that the old log didn't
    // disturb it.
    ASSERT_EQ(box->length(), 1u);
    EXPECT_EQ(box->get("new")->title, "saved at once");
  }
}

// One unreadable page of a big box makes the whole file damaged; recovering it keeps the file
// aside as it was and carries every record still readable into a new box under the name.
TEST(BoxFiles, ADamagedPageCostsOnlyItsOwnRecordsWhenTheBoxIsRecovered) {
  for (const bool encrypted : {true, false}) {
    SCOPED_TRACE(encrypted ? "sealed" : "plain");
    TempFolder folder;
    const std::string name = "drive_history_u1";
    const auto file = folder.path() / (name + ".qvbox");
    const auto key = encrypted ? std::optional(keyOf(7)) : std::nullopt;
    constexpr int kRecords = 300;
    // Pads to three digits, so 7 gives "p007", 42 gives "p042" and 150 gives "p150". At equal
    // length no key is the beginning of another, and a search for p150 can't hit a different key.
    const auto keyText = [](int i) {
      return "p" + std::string(i < 10 ? "00" : i < 100 ? "0" : "") + std::to_string(i);
    };
    {
      Database db(folder.path());
      registerTestAdapters(db);
      auto box = db.openBox<Note>(name, key);
      for (int i = 0; i < kRecords; ++i) {
        box->put(keyText(i), makeNote("project " + std::string(120, 'x'), i));
      }
    }
    // The table page that holds record p150 (a table leaf, type 13) gets an invalid type.
    auto bytes = fileBytes(file);
    // Has to equal the page size of the box file, or the loop below would look for page types at
    // the wrong offsets.
    constexpr std::size_t kPage = 4096;
    // The escape ends after 01 because p is not a hex digit, so the needle is five bytes long.
    const std::string needle = "\x01p150";
    std::size_t damagedPage = 0;
    // Page 0 is left out because it begins with the database header instead of a page type. That
    // also frees the value 0 to mean that no page was found.
    for (std::size_t page = 1; page * kPage < bytes.size(); ++page) {
      const std::string text(bytes.begin() + static_cast<std::ptrdiff_t>(page * kPage),
                             bytes.begin() + static_cast<std::ptrdiff_t>((page + 1) * kPage));
      // The type test matters because an index page can hold the same key, and damaging that one
      // would not cost any records.
      if (text[0] == 13 && text.find(needle) != std::string::npos) damagedPage = page;
    }
    ASSERT_NE(damagedPage, 0u);
    bytes[damagedPage * kPage] = static_cast<char>(0x7F);
    writeFileBytes(file, bytes);

    Database db(folder.path());
    registerTestAdapters(db);
    try {
      db.openBox<Note>(name, key);
      ADD_FAILURE() << "the damaged box opened";
    } catch (const StoreError& e) {
      EXPECT_EQ(e.kind(), StoreError::Kind::damaged) << e.what();
    }
    if (encrypted) {
      // Another key is no damage to recover from: nothing moves.
      EXPECT_THROW(db.recoverBox(name, keyOf(8)), StoreError);
      // Numbering of set-aside files starts at 1, so this is the name that would exist if the
      // refused call had moved the box.
      EXPECT_FALSE(std::filesystem::exists(file.string() + "-unreadable-1"));
    }
    const auto recovery = db.recoverBox(name, key);
    ASSERT_TRUE(recovery);
    EXPECT_EQ(recovery->setAside, std::filesystem::path(file.string() + "-unreadable-1"));
    EXPECT_EQ(fileBytes(recovery->setAside), bytes);
    // Some records must be lost with the page but fewer than a tenth of them: of 300, between 271
    // and 299 have to be carried over.
    EXPECT_LT(recovery->carried, static_cast<std::size_t>(kRecords));
    EXPECT_GT(recovery->carried, static_cast<std::size_t>(kRecords) * 9 / 10);

    auto box = db.openBox<Note>(name, key);
    EXPECT_EQ(box->length(), recovery->carried);
    EXPECT_EQ(box->unreadableCount(), 0u);
    // A record from the lost page is simply absent from the new box; it isn't listed as
    // unreadable.
    EXPECT_FALSE(box->get("p150"));
    // The first and last records lie far from p150, so reading both shows that the recovery went
    // on past the damaged page.
    for (const int i : {0, kRecords - 1}) {
      ASSERT_TRUE(box->get(keyText(i))) << i;
      EXPECT_EQ(box->get(keyText(i))->count, i);
    }
    EXPECT_THROW(db.recoverBox(name, key), StoreError);  // open
    box->close();
    // A name without a file is no error here: there is nothing to recover, so the result is empty.
    EXPECT_EQ(db.recoverBox("missing", key), std::nullopt);
  }
}

TEST(BoxFiles, APlainBoxIsEncryptedInPlaceWithNoPlainTextLeft) {
  TempFolder folder;
  const auto file = folder.path() / "app_events.qvbox";
  {
    Database db(folder.path());
    registerTestAdapters(db);
    auto box = db.openBox<Note>("app_events");
    for (int i = 0; i < 40; ++i)
      box->add(makeNote("user id u-1234 visited screen " + std::to_string(i), i));
    // The removed record leaves 39 and, more to the point, may leave its text in free space of the
    // file, which sealing has to clear as well.
    box->remove(Key(0));
    EXPECT_FALSE(db.encryptBox("app_events", keyOf(7)));  // open: left as it is
  }
  Database db(folder.path());
  registerTestAdapters(db);
  EXPECT_FALSE(db.encryptBox("missing", keyOf(7)));
  // True means that the box was sealed by this call. A missing box and one already sealed both
  // give false.
  EXPECT_TRUE(db.encryptBox("app_events", keyOf(7)));
  EXPECT_FALSE(db.encryptBox("app_events", keyOf(7)));
  // The log is searched too because it could still hold pages from before the sealing. If it
  // doesn't exist, fileBytes returns nothing and the check passes.
  for (const auto& path : {file, std::filesystem::path(file.string() + "-wal")}) {
    const auto bytes = fileBytes(path);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()).find("u-1234"), std::string::npos);
  }
  EXPECT_THROW(db.openBox<Note>("app_events"), StoreError);
  auto box = db.openBox<Note>("app_events", keyOf(7));
  EXPECT_EQ(box->length(), 39u);
  EXPECT_EQ(box->unreadableCount(), 0u);
  EXPECT_EQ(box->get(Key(39))->count, 39);
  // The next key follows the highest one, 39, and not the number of records, which is also 39 and
  // would collide with an existing key.
  EXPECT_EQ(box->add(makeNote("next", 40)), Key(40));
}

TEST(BoxFiles, AnUnreadableBoxIsSetAsideWithItsLogAndTheNameStartsAnew) {
  TempFolder folder;
  const auto file = folder.path() / "app_events.qvbox";
  {
    Database db(folder.path());
    registerTestAdapters(db);
    db.openBox<Note>("app_events", keyOf(7))->add(makeNote("queued", 1));
  }
  Database db(folder.path());
  registerTestAdapters(db);
  // The failed open must not leave the name marked as open, or setAsideBox below would throw on
  // the same Database.
  EXPECT_THROW(db.openBox<Note>("app_events", keyOf(8)), StoreError);
  EXPECT_EQ(db.setAsideBox("missing"), std::nullopt);
  const auto aside = db.setAsideBox("app_events");
  ASSERT_TRUE(aside);
  EXPECT_EQ(*aside, std::filesystem::path(file.string() + "-unreadable-1"));
  EXPECT_FALSE(std::filesystem::exists(file));
  // With the old file out of the way, the key refused before now creates an empty box under the
  // name.
  auto box = db.openBox<Note>("app_events", keyOf(8));
  EXPECT_EQ(box->length(), 0u);
  EXPECT_THROW(db.setAsideBox("app_events"), StoreError);  // open
  box->close();
  // The first set-aside file still exists, so the number goes up and that file is not overwritten.
  EXPECT_EQ(db.setAsideBox("app_events"),
            std::optional(std::filesystem::path(file.string() + "-unreadable-2")));
  // The set-aside file is still the box it was, readable with its own key.
  std::filesystem::rename(*aside, folder.path() / "app_events.qvbox");
  // It had to return to its old name first, since a box file doesn't open under another one. Key 0
  // is the first automatic key of a new box.
  EXPECT_EQ(db.openBox<Note>("app_events", keyOf(7))->get(Key(0))->title, "queued");
}

TEST_F(BoxEncryption, AFileThatIsNoDatabaseIsReportedAndKept) {
  const std::vector<char> junk(4096, 'j');
  writeFileBytes(boxFile(), junk);
  // With no valid database there is no key check to fail, so the kind is damaged even though a key
  // was given.
  EXPECT_EQ(openFails(keyOf(7)), StoreError::Kind::damaged);
  EXPECT_EQ(fileBytes(boxFile()), junk);
}

TEST(BoxCipher, SealsWithAFreshNonceAndRejectsOtherAssociatedData) {
  const object_store::BoxCipher cipher(keyOf(1));
  const std::vector<std::uint8_t> plain = {1, 2, 3};
  const std::vector<std::uint8_t> aad = {'b', 0, 'k'};
  const auto a = cipher.seal(plain, aad);
  const auto b = cipher.seal(plain, aad);
  // The same content sealed twice must differ, or equal records could be recognized in the file.
  EXPECT_NE(a, b);
  // For these 3 bytes the result is 31: a 12-byte nonce, the content at its own length and a
  // 16-byte tag.
  EXPECT_EQ(a.size(), 12u + 3u + 16u);
  EXPECT_EQ(cipher.open(a, aad), plain);
  // A single changed byte of associated data is enough to refuse, and the zero byte before it must
  // not cut the comparison short.
  EXPECT_EQ(cipher.open(a, {'b', 0, 'x'}), std::nullopt);
  EXPECT_EQ(object_store::BoxCipher(keyOf(2)).open(a, aad), std::nullopt);
  // 20 bytes can't hold both nonce and tag, which take 28, so a cut-off input must give an empty
  // result without reading past its end.
  EXPECT_EQ(cipher.open(std::vector<std::uint8_t>(a.begin(), a.begin() + 20), aad), std::nullopt);
  EXPECT_NE(object_store::generateSecureKey(), object_store::generateSecureKey());
  // Exactly the length that boxes accept, as 31 and 33 are refused above.
  EXPECT_EQ(object_store::generateSecureKey().size(), 32u);
}

}  // namespace
}  // namespace object_store_test
