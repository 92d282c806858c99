// The folders above a box are the user's arrangement: a home or Documents folder reached through
// a symbolic link holds boxes like any other. Only a box file, its logs or the lock file being a
// link is refused, and the file such a link points at is never changed.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <fstream>
#include <functional>
#include <iterator>

#include "object_store/database.h"
#include "object_store/store_error.h"
#include "test_records.h"

namespace object_store_test {
namespace {

using object_store::Database;
using object_store::Key;
using object_store::StoreError;
namespace fs = std::filesystem;

const std::vector<std::uint8_t> kLinkedKey(32, 0x6B);

std::vector<char> linkedBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<char>(std::istreambuf_iterator<char>(in), {});
}

// Where the store is asked to work, and where its files really are.
struct LinkedLayout {
  const char* what;
  fs::path documents;  // as the application names it (through the link)
  fs::path real;       // the folder the files land in
};

// Under root: a home reached through a link (as a linked /home gives), a Documents folder moved
// to another disk and linked back, and both at once.
std::vector<LinkedLayout> linkedLayouts(const fs::path& root) {
  fs::create_directories(root / "disk1/alice/Documents");
  fs::create_symlink(root / "disk1", root / "home");
  fs::create_directories(root / "disk2/documents");
  fs::create_directories(root / "plain/bob");
  fs::create_symlink(root / "disk2/documents", root / "plain/bob/Documents");
  fs::create_directories(root / "disk3/carol");
  fs::create_directories(root / "disk4/moved");
  fs::create_symlink(root / "disk4/moved", root / "disk3/carol/Documents");
  fs::create_symlink(root / "disk3", root / "users");
  return {
      {"a linked home", root / "home/alice/Documents", root / "disk1/alice/Documents"},
      {"a linked Documents folder", root / "plain/bob/Documents", root / "disk2/documents"},
      {"a linked Documents folder in a linked home", root / "users/carol/Documents",
       root / "disk4/moved"},
      {"a Documents folder still to be made in a linked home", root / "home/dave/Documents",
       root / "disk1/dave/Documents"},
  };
}

TEST(LinkedFolders, BoxesAreMadeShownAndSavedThroughALinkedHomeOrDocumentsFolder) {
  TempFolder root;
  for (const LinkedLayout& layout : linkedLayouts(root.path())) {
    SCOPED_TRACE(layout.what);
    // With none yet: the box is made, written and read again after a restart.
    {
      Database db(layout.documents);
      registerTestAdapters(db);
      auto box = db.openBox<Note>("projects", kLinkedKey);
      box->put("p1", makeNote("first", 1));
    }
    ASSERT_TRUE(fs::is_regular_file(fs::symlink_status(layout.real / "projects.qvbox")));
    {
      Database db(layout.documents);
      registerTestAdapters(db);
      auto box = db.openBox<Note>("projects", kLinkedKey);
      ASSERT_EQ(box->length(), 1u);
      EXPECT_EQ(box->get("p1")->title, "first");
      box->put("p2", makeNote("second", 2));
    }
    // An existing box made through the real path opens through the link, shown and saved.
    {
      Database db(layout.real);
      registerTestAdapters(db);
      db.openBox<Note>("queue")->add(makeNote("queued", 0));
    }
    {
      Database db(layout.documents);
      registerTestAdapters(db);
      EXPECT_TRUE(db.encryptBox("queue", kLinkedKey));
      auto queue = db.openBox<Note>("queue", kLinkedKey);
      ASSERT_EQ(queue->length(), 1u);
      EXPECT_EQ(queue->add(makeNote("next", 1)), Key(1));
      queue->close();
      // A damaged box is recovered in place, its file kept beside the new one.
      sqlite3* raw = nullptr;
      ASSERT_EQ(sqlite3_open((layout.real / "queue.qvbox").c_str(), &raw), SQLITE_OK);
      ASSERT_EQ(sqlite3_exec(raw, "CREATE TABLE extra(x)", nullptr, nullptr, nullptr), SQLITE_OK);
      sqlite3_close(raw);
      EXPECT_THROW(db.openBox<Note>("queue", kLinkedKey), StoreError);
      const auto recovered = db.recoverBox("queue", kLinkedKey);
      ASSERT_TRUE(recovered);
      EXPECT_EQ(recovered->carried, 2u);
      EXPECT_TRUE(fs::exists(recovered->setAside));
      EXPECT_EQ(db.openBox<Note>("queue", kLinkedKey)->length(), 2u);
    }
    Database db(layout.real);
    registerTestAdapters(db);
    auto box = db.openBox<Note>("projects", kLinkedKey);
    ASSERT_EQ(box->length(), 2u);
    EXPECT_EQ(box->get("p2")->count, 2);
  }
}

TEST(LinkedFolders, ALinkedBoxFileLogOrLockIsStillRefusedInALinkedFolder) {
  TempFolder root;
  const LinkedLayout layout = linkedLayouts(root.path()).front();
  const fs::path target = root.path() / "other.db";
  const fs::path box = layout.real / "linked.qvbox";
  {
    Database db(layout.real);
    registerTestAdapters(db);
    db.openBox<Note>("linked", kLinkedKey)->put("k", makeNote("kept", 1));
  }
  // The box file itself, then each file SQLite keeps beside it (the rollback journal, the
  // write-ahead log, and the shared-memory file that holds its locks).
  for (const char* suffix : {"", "-journal", "-wal", "-shm"}) {
    SCOPED_TRACE(std::string("a link as ") + (*suffix == '\0' ? "the box file" : suffix));
    const fs::path linked = box.string() + suffix;
    fs::path moved;
    if (*suffix == '\0') {
      moved = root.path() / "moved.qvbox";
      fs::rename(box, moved);
    }
    std::ofstream(target, std::ios::binary) << "another program's file";
    fs::create_symlink(target, linked);
    const auto before = linkedBytes(target);
    Database db(layout.documents);
    registerTestAdapters(db);
    const std::vector<std::pair<const char*, std::function<void()>>> attempts = {
        {"open", [&] { db.openBox<Note>("linked", kLinkedKey); }},
        {"seal", [&] { db.encryptBox("linked", kLinkedKey); }},
        {"recover", [&] { db.recoverBox("linked", kLinkedKey); }},
    };
    for (const auto& [what, attempt] : attempts) {
      try {
        attempt();
        ADD_FAILURE() << what << ": the link was followed";
      } catch (const StoreError& e) {
        EXPECT_EQ(e.kind(), StoreError::Kind::io) << what << ": " << e.what();
      }
      EXPECT_EQ(linkedBytes(target), before) << what;
      EXPECT_TRUE(fs::is_symlink(linked)) << what;
      EXPECT_FALSE(fs::exists(box.string() + "-unreadable-1")) << what;
    }
    fs::remove(linked);
    if (!moved.empty()) fs::rename(moved, box);
  }
  Database db(layout.documents);
  registerTestAdapters(db);
  EXPECT_EQ(db.openBox<Note>("linked", kLinkedKey)->get("k")->title, "kept");
}

}  // namespace
}  // namespace object_store_test
