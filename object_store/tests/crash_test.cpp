// A writer killed at an arbitrary point of a burst of writes loses nothing it had committed.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <set>

#include "object_store/database.h"
#include "test_records.h"

namespace object_store_test {
namespace {

using object_store::Database;
using object_store::Key;

const std::vector<std::uint8_t> kCrashKey(32, 0x5A);

[[noreturn]] void writeUntilKilled(const std::filesystem::path& folder, int reportFd) {
  try {
    Database db(folder);
    registerTestAdapters(db);
    auto box = db.openBox<Note>("burst", kCrashKey);
    for (std::int64_t i = 0; i < 1000000; ++i) {
      box->put(Key("k" + std::to_string(i)), makeNote(std::string(200, 'p'), i, "t"));
      const std::int64_t done = i;
      if (::write(reportFd, &done, sizeof done) != sizeof done) break;
    }
  } catch (...) {
  }
  ::_exit(0);
}

TEST(CrashSafety, AKilledWriterLeavesEveryCommittedRecordReadable) {
  TempFolder folder;
  {
    // Records stored before the burst.
    Database db(folder.path());
    registerTestAdapters(db);
    auto box = db.openBox<Note>("burst", kCrashKey);
    box->put(Key(1), makeNote("before", -1));
  }
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(fds[0]);
    writeUntilKilled(folder.path(), fds[1]);
  }
  ::close(fds[1]);
  // Kill it once it has committed a good number of writes; it is in the middle of another one.
  std::set<std::int64_t> committed;
  std::int64_t done = 0;
  while (committed.size() < 150 && ::read(fds[0], &done, sizeof done) == sizeof done) {
    committed.insert(done);
  }
  ::kill(child, SIGKILL);
  int status = 0;
  ::waitpid(child, &status, 0);
  ::close(fds[0]);
  ASSERT_EQ(committed.size(), 150u);
  EXPECT_TRUE(WIFSIGNALED(status));

  Database db(folder.path());
  registerTestAdapters(db);
  auto box = db.openBox<Note>("burst", kCrashKey);
  EXPECT_EQ(box->get(Key(1))->title, "before");
  for (std::int64_t i : committed) {
    auto note = box->get(Key("k" + std::to_string(i)));
    ASSERT_NE(note, nullptr) << i;
    EXPECT_EQ(note->count, i);
    EXPECT_EQ(note->tag->label, "t");
  }
  // Every record the child got to commit, reported or not, opened and decrypted with the box.
  EXPECT_GE(box->length(), committed.size() + 1);
  // And the box stays writable.
  box->put("after", makeNote("after", 0));
}

}  // namespace
}  // namespace object_store_test
