/*
 * Exercises typed boxes through their public calls: key order, automatic keys, the tie between a
 * record and its object in memory, box names, and records that cannot be read. Most tests write in
 * an inner scope, let the database and box go, then open the same folder again, so the later
 * checks rest on what reached the disk and not on objects still in memory. Where damage is needed,
 * a plain SQLite connection edits the file between those two phases. Each test has its own
 * temporary folder, so no state passes from one to another.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <limits>
#include <random>

#include "object_store/box.h"
#include "object_store/database.h"
#include "test_records.h"

namespace object_store_test {
namespace {

using object_store::Box;
using object_store::Database;
using object_store::Key;
using object_store::StoreError;

// The "#" keeps an integer key apart from a text of the same digits: Key(10) gives "#10" and
// Key("10") gives "10". Without it a mix-up of the two kinds would compare equal.
std::vector<std::string> describe(const std::vector<Key>& keys) {
  std::vector<std::string> out;
  for (const Key& key : keys) {
    out.push_back(key.isInt() ? "#" + std::to_string(key.intValue()) : key.textValue());
  }
  return out;
}

TEST(KeyOrder, IntegersBeforeTextsTextsByBytesInMemoryAndOnDisk) {
  TempFolder folder;
  // Each neighbouring pair tests a rule. "10" comes before "2" because texts compare by bytes, not
  // as numbers, and "A" (0x41) comes before "a" (0x61). The last text starts with 0xC3, so it
  // sorts last only when bytes compare as unsigned; signed chars would put it before the ASCII
  // texts.
  const std::vector<Key> inOrder = {Key(std::int64_t{-5}),
                                    Key(0),
                                    Key(2),
                                    Key(10),
                                    Key(std::int64_t{1} << 40),
                                    Key(""),
                                    Key("10"),
                                    Key("2"),
                                    Key("A"),
                                    Key("a"),
                                    Key("ab"),
                                    Key("\xC3\xA9")};
  std::vector<Key> shuffled = inOrder;
  // The fixed seed makes a failure repeatable. Storing in mixed order means a sorted result must
  // come from the box and not from the order of the puts.
  std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(7));
  {
    Database db(folder.path());
    registerTestAdapters(db);
    auto box = db.openBox<Note>("notes");
    for (const Key& key : shuffled) box->put(key, makeNote("k", 0));
    EXPECT_EQ(describe(box->keys()), describe(inOrder));
  }
  Database db(folder.path());
  registerTestAdapters(db);
  auto box = db.openBox<Note>("notes");
  EXPECT_EQ(describe(box->keys()), describe(inOrder));
  // Automatic keys continue above every integer key, also after a reopen.
  EXPECT_EQ(box->add(makeNote("auto", 1)), Key((std::int64_t{1} << 40) + 1));
  // Checking neighbours is enough for a transitive order. The comparison of keys and that of their
  // encoded bytes must agree, since SQLite compares blobs byte by byte and the keys in memory must
  // come out in the same order as the rows.
  for (std::size_t i = 1; i < inOrder.size(); ++i) {
    EXPECT_LT(inOrder[i - 1], inOrder[i]);
    EXPECT_LT(inOrder[i - 1].encoded(), inOrder[i].encoded());
    // The set-aside keys' own order is the same byte order, prefixes first.
    const object_store::EncodedKeyLess less;
    EXPECT_TRUE(less(inOrder[i - 1].encoded(), inOrder[i].encoded()));
    EXPECT_FALSE(less(inOrder[i].encoded(), inOrder[i - 1].encoded()));
    // A key is not less than itself, which ordered containers require of their comparison.
    EXPECT_FALSE(less(inOrder[i].encoded(), inOrder[i].encoded()));
  }
}

TEST(AutoKeys, QueueOrderSurvivesRemovalsAndRestarts) {
  TempFolder folder;
  {
    Database db(folder.path());
    registerTestAdapters(db);
    auto box = db.openBox<Note>("queue");
    EXPECT_EQ(box->add(makeNote("a", 0)), Key(0));
    EXPECT_EQ(box->add(makeNote("b", 0)), Key(1));
    // Removing the newest record leaves 0 as the highest key present, so a next key taken from the
    // remaining records alone would be 1 again.
    box->remove(Key(1));
    // Not reused within the session, so a later event never sorts before an earlier one.
    EXPECT_EQ(box->add(makeNote("c", 0)), Key(2));
  }
  Database db(folder.path());
  registerTestAdapters(db);
  auto box = db.openBox<Note>("queue");
  // Key 2 is the highest one stored when the box opens again, so counting goes on at 3.
  EXPECT_EQ(box->add(makeNote("d", 0)), Key(3));
  std::vector<std::string> titles;
  for (const auto& note : box->values()) titles.push_back(note->title);
  EXPECT_EQ(titles, (std::vector<std::string>{"a", "c", "d"}));
}

// A bounded queue drops its oldest records in one go; the next key still follows the newest.
TEST(AutoKeys, KeepLastDropsTheOldestAndTheQueueGoesOnAfterThem) {
  TempFolder folder;
  // Declared outside the scope so that the object outlives its record, the box and the database.
  std::shared_ptr<Note> oldest;
  {
    Database db(folder.path());
    registerTestAdapters(db);
    auto box = db.openBox<Note>("bounded");
    for (int i = 0; i < 10; ++i) box->add(makeNote("e" + std::to_string(i), i));
    oldest = box->get(Key(0));
    // Ten records less the four to keep makes six dropped. The second call finds just four left
    // and drops none.
    EXPECT_EQ(box->keepLast(4), 6U);
    EXPECT_EQ(box->keepLast(4), 0U);
    EXPECT_EQ(box->keys(), (std::vector<Key>{Key(6), Key(7), Key(8), Key(9)}));
  }
  // The dropped object belongs to no box: saving it stores nothing.
  EXPECT_FALSE(oldest->isInBox());
  Database db(folder.path());
  registerTestAdapters(db);
  auto box = db.openBox<Note>("bounded");
  EXPECT_EQ(box->keys(), (std::vector<Key>{Key(6), Key(7), Key(8), Key(9)}));
  EXPECT_EQ(box->add(makeNote("next", 0)), Key(10));
}

// Automatic keys stop at the top of the integer range: add() refuses rather than wrap onto a key
// in use or set aside, and nothing stored changes.
TEST(AutoKeys, TheTopOfTheRangeEndsAddWithoutTouchingAnyRecord) {
  constexpr std::int64_t kTop = std::numeric_limits<std::int64_t>::max();
  // Passes only if add() throws a StoreError of the invalidArgument kind. An exception of another
  // type leaves the helper and fails the test.
  const auto addRefused = [](Box<Note>& box) {
    try {
      box.add(makeNote("extra", 9));
      ADD_FAILURE() << "add gave a key";
    } catch (const StoreError& e) {
      EXPECT_EQ(e.kind(), StoreError::Kind::invalidArgument) << e.what();
    }
  };
  TempFolder folder;
  {
    Database db(folder.path());
    registerTestAdapters(db);
    auto box = db.openBox<Note>("queue");
    box->put(Key(std::numeric_limits<std::int64_t>::min()), makeNote("lowest", 0));
    // One below the top leaves room for exactly one automatic key: the next add() gets the top
    // itself, and the one after it has nowhere to go.
    box->put(Key(kTop - 1), makeNote("below top", 1));
    EXPECT_EQ(box->add(makeNote("top", 2)), Key(kTop));
    addRefused(*box);
    EXPECT_EQ(
        describe(box->keys()),
        (std::vector<std::string>{"#" + std::to_string(std::numeric_limits<std::int64_t>::min()),
                                  "#" + std::to_string(kTop - 1), "#" + std::to_string(kTop)}));
  }
  // The top key's record damaged on disk: set aside, and still never reused.
  {
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open((folder.path() / "queue.qvbox").c_str(), &raw), SQLITE_OK);
    // An integer key is stored as a 0x00 byte and eight bytes that sort as the numbers do, so the
    // largest 64-bit value is eight bytes of FF. Cutting the payload to five bytes makes the
    // record unreadable while its key stays intact.
    ASSERT_EQ(sqlite3_exec(raw,
                           "UPDATE records SET payload = substr(payload, 1, 5) WHERE key = "
                           "X'00FFFFFFFFFFFFFFFF'",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(raw);
  }
  Database db(folder.path());
  registerTestAdapters(db);
  auto box = db.openBox<Note>("queue");
  EXPECT_EQ(describe(box->unreadableKeys()),
            (std::vector<std::string>{"#" + std::to_string(kTop)}));
  // The top key now belongs to a record set aside. If only readable records counted, the highest
  // key would be one below the top and add() would hand out the damaged record's key.
  addRefused(*box);
  // Records set aside are left out of length(): the two readable ones count here, the damaged one
  // in unreadableCount().
  EXPECT_EQ(box->length(), 2u);
  EXPECT_EQ(box->unreadableCount(), 1u);
  EXPECT_EQ(box->get(Key(std::numeric_limits<std::int64_t>::min()))->title, "lowest");
  // Explicit keys still work.
  box->put("text", makeNote("text key", 3));
  EXPECT_EQ(box->length(), 3u);
}

TEST(LiveObjects, SameObjectOnEveryReadAndInPlaceSaveAndDelete) {
  TempFolder folder;
  {
    Database db(folder.path());
    registerTestAdapters(db);
    auto box = db.openBox<Note>("live");
    box->put("x", makeNote("first", 1, "red"));
    box->put("y", makeNote("second", 2));
  }
  Database db(folder.path());
  registerTestAdapters(db);
  auto box = db.openBox<Note>("live");
  auto x = box->get("x");
  ASSERT_NE(x, nullptr);
  // Comparing shared pointers compares addresses, so this demands the very same object and not an
  // equal one. Otherwise two holders could edit separate copies of one record.
  EXPECT_EQ(box->get("x"), x);
  EXPECT_EQ(box->values().front(), x);
  EXPECT_TRUE(x->isInBox());
  EXPECT_EQ(x->key(), Key("x"));
  EXPECT_EQ(box->get("missing"), nullptr);

  x->title = "edited";
  x->save();
  box->get("y")->deleteFromBox();
  EXPECT_EQ(box->length(), 1u);

  // A copy is a new object that belongs to no box.
  Note copy = *x;
  EXPECT_FALSE(copy.isInBox());
  EXPECT_THROW(copy.save(), StoreError);
  // One object cannot sit under two keys.
  EXPECT_THROW(box->put("z", x), StoreError);

  // Closing detaches the objects still held outside. A later save() throws, so a caller learns
  // that the change was not stored.
  box->close();
  EXPECT_FALSE(x->isInBox());
  EXPECT_THROW(x->save(), StoreError);
  EXPECT_FALSE(db.isBoxOpen("live"));

  auto reopened = db.openBox<Note>("live");
  EXPECT_EQ(reopened->keys(), std::vector<Key>{Key("x")});
  EXPECT_EQ(reopened->get("x")->title, "edited");
  EXPECT_EQ(reopened->get("x")->tag->label, "red");
}

TEST(LiveObjects, ReplacingARecordDetachesTheOldObject) {
  TempFolder folder;
  Database db(folder.path());
  registerTestAdapters(db);
  auto box = db.openBox<Note>("live");
  // The test keeps its own pointer so the replaced object can still be asked. Were it still
  // attached, its save() would write "first" over the newer record.
  auto first = makeNote("first", 1);
  box->put("k", first);
  box->put("k", makeNote("second", 2));
  EXPECT_FALSE(first->isInBox());
  EXPECT_THROW(first->save(), StoreError);
  EXPECT_EQ(box->get("k")->title, "second");
}

TEST(LiveObjects, BytesTakenByEncodeAreWhatIsStoredAndTheObjectBecomesLive) {
  TempFolder folder;
  {
    Database db(folder.path());
    registerTestAdapters(db);
    auto box = db.openBox<Note>("encoded");
    auto note = makeNote("as encoded", 1);
    auto encoded = box->encode(note);
    // The change comes after encode() and before put(), so object and record differ: the live
    // object carries the new title while the stored bytes hold "as encoded". The same goes for the
    // count below, 99 in memory and 2 on disk.
    note->title = "changed after encoding";
    box->put("k", encoded);
    EXPECT_EQ(box->get("k"), note);
    EXPECT_EQ(note->key(), Key("k"));
    auto queued = makeNote("queued", 2);
    auto encodedQueued = box->encode(queued);
    queued->count = 99;
    EXPECT_EQ(box->add(encodedQueued), Key(0));
    EXPECT_EQ(box->get(Key(0)), queued);
    EXPECT_THROW(box->encode(nullptr), StoreError);
  }
  // Only a new database shows the stored bytes, since the first box hands back the live objects
  // with their later edits.
  Database db(folder.path());
  registerTestAdapters(db);
  auto box = db.openBox<Note>("encoded");
  EXPECT_EQ(box->get("k")->title, "as encoded");
  EXPECT_EQ(box->get(Key(0))->count, 2);
}

TEST(Boxes, OneOpenBoxPerNameAndNamesStayInsideTheFolder) {
  TempFolder folder;
  Database db(folder.path());
  registerTestAdapters(db);
  auto a = db.openBox<Note>("drive_history_u1");
  // Opening a box that is already open gives the same box back, while asking for it with another
  // record type is refused.
  EXPECT_EQ(db.openBox<Note>("drive_history_u1"), a);
  EXPECT_THROW(db.openBox<Tag>("drive_history_u1"), StoreError);

  for (const std::string name : {"../escape", "a/b", "..", "x\\y", "drive_history_%2F"}) {
    const auto path = db.boxPath(name);
    EXPECT_EQ(path.parent_path(), folder.path()) << name;
    auto box = db.openBox<Note>(name);
    box->put("k", makeNote(name, 0));
    EXPECT_TRUE(std::filesystem::exists(path)) << name;
  }
  // A slash written as %2F must not meet a name that already holds the text "%2F". Were the two
  // paths equal, two boxes would share one file.
  EXPECT_NE(db.boxPath("a/b"), db.boxPath("a%2Fb"));
  EXPECT_THROW(db.openBox<Note>(""), StoreError);
  EXPECT_THROW(db.openBox<Note>(std::string(201, 'n')), StoreError);
}

TEST(Boxes, RecordsThatCannotBeReadAreSetAsideAndTheOthersServed) {
  TempFolder folder;
  {
    Database db(folder.path());
    registerTestAdapters(db);
    auto box = db.openBox<Note>("notes");
    box->put(Key(0), makeNote("zero", 0));
    box->put(Key(1), makeNote("one", 1));
    box->put("t", makeNote("text", 2));
    box->put("u", makeNote("other", 3));
  }
  {
    // Key 1: bytes that end early; "u": a record of another kind (a Tag under its type id 11).
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open((folder.path() / "notes.qvbox").c_str(), &raw), SQLITE_OK);
    // In key order the rows are 0, 1, "t" and "u", so offset 1 picks key 1. Text keys are stored
    // as a 0x01 byte followed by the text, which makes X'0175' the key "u".
    ASSERT_EQ(sqlite3_exec(raw,
                           "UPDATE records SET payload = substr(payload, 1, 5) WHERE key = "
                           "(SELECT key FROM records ORDER BY key LIMIT 1 OFFSET 1);"
                           "UPDATE records SET payload = X'080B01000500000000' WHERE key = "
                           "X'0175';",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(raw);
  }
  Database db(folder.path());
  registerTestAdapters(db);
  auto box = db.openBox<Note>("notes");
  EXPECT_EQ(describe(box->keys()), (std::vector<std::string>{"#0", "t"}));
  EXPECT_EQ(describe(box->unreadableKeys()), (std::vector<std::string>{"#1", "u"}));
  EXPECT_EQ(box->unreadableCount(), 2u);
  // Key 1 is set aside but still taken. Going by the readable integer keys alone, where 0 is the
  // highest, the new record would get key 1 and replace the damaged one.
  EXPECT_EQ(box->add(makeNote("two", 2)), Key(2));
  // Storing under a key set aside replaces that record on purpose.
  box->put("u", makeNote("replaced", 4));
  // The count falls from two to one because "u" has a readable record again, while key 1 stays set
  // aside.
  EXPECT_EQ(box->unreadableCount(), 1u);
  EXPECT_EQ(box->get("u")->title, "replaced");
}

TEST(Boxes, RecordsOfAnUnregisteredTypeAreRefused) {
  TempFolder folder;
  Database db(folder.path());
  // No adapters are registered here, and the refusal comes at opening, before any record is stored
  // or read.
  EXPECT_THROW(db.openBox<Note>("notes"), StoreError);
}

}  // namespace
}  // namespace object_store_test
