// Three processes on one box: one holds it open and writes to it without pause while the two
// others open it again and again, as a second start of the application would. Each open sees
// every record; none fails, none takes the box for damaged, nothing is set aside.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>
#include <string>

#include "object_store/database.h"
#include "test_records.h"

namespace object_store_test {
namespace {

using object_store::Database;
using object_store::Key;
namespace fs = std::filesystem;

const std::vector<std::uint8_t> kSharedKey(32, 0x6B);
constexpr std::int64_t kSharedRecords = 2000;
constexpr int kOpensPerProcess = 100;

// Opens the box, rewrites its first record and says so on `readyFd`, then rewrites its records
// one by one until the other end of `stopFd` is closed.
[[noreturn]] void rewriteUntilStopped(const fs::path& folder, int readyFd, int stopFd) {
  int status = 1;
  try {
    Database db(folder);
    registerTestAdapters(db);
    auto box = db.openBox<Note>("shared", kSharedKey);
    box->put(Key(0), makeNote("rewritten", 0));
    const char ready = 'r';
    if (::write(readyFd, &ready, 1) == 1) {
      pollfd stop{stopFd, POLLIN, 0};
      for (std::int64_t i = 1; ::poll(&stop, 1, 0) == 0; ++i) {
        box->put(Key(i % kSharedRecords), makeNote("rewritten", i));
      }
      status = 0;
    }
  } catch (...) {
  }
  ::_exit(status);
}

// Opens the box `count` times as the application's start-up does (sealing it first were it
// plain), each time in a store of its own; the opens that failed or missed records, and the
// first failure's text.
int openRepeatedly(const fs::path& folder, int count, std::string& firstFailure) {
  int failures = 0;
  for (int i = 0; i < count; ++i) {
    try {
      Database db(folder);
      registerTestAdapters(db);
      if (db.encryptBox("shared", kSharedKey)) throw std::runtime_error("sealed again");
      auto box = db.openBox<Note>("shared", kSharedKey);
      if (box->length() != static_cast<std::size_t>(kSharedRecords) ||
          box->unreadableCount() != 0) {
        throw std::runtime_error("records missing: " + std::to_string(box->length()));
      }
    } catch (const std::exception& e) {
      if (failures++ == 0) firstFailure = e.what();
    }
  }
  return failures;
}

TEST(SharedBox, OpensBesideAProcessWritingTheBoxNeverFail) {
  TempFolder folder;
  {
    Database db(folder.path());
    registerTestAdapters(db);
    auto box = db.openBox<Note>("shared", kSharedKey);
    for (std::int64_t i = 0; i < kSharedRecords; ++i) box->put(Key(i), makeNote("first", i));
  }
  int ready[2];
  int stop[2];
  int counts[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(stop), 0);
  ASSERT_EQ(::pipe(counts), 0);
  const pid_t writer = ::fork();
  ASSERT_GE(writer, 0);
  if (writer == 0) {
    ::close(stop[1]);
    rewriteUntilStopped(folder.path(), ready[1], stop[0]);
  }
  ::close(stop[0]);
  char signal = 0;
  ASSERT_EQ(::read(ready[0], &signal, 1), 1) << "the writer did not open the box";

  const pid_t opener = ::fork();
  ASSERT_GE(opener, 0);
  if (opener == 0) {
    std::string ignored;
    const int failures = openRepeatedly(folder.path(), kOpensPerProcess, ignored);
    const bool told = ::write(counts[1], &failures, sizeof failures) == sizeof failures;
    ::_exit(told ? 0 : 1);
  }
  std::string firstFailure;
  const int failures = openRepeatedly(folder.path(), kOpensPerProcess, firstFailure);
  int otherFailures = -1;
  EXPECT_EQ(::read(counts[0], &otherFailures, sizeof otherFailures),
            static_cast<ssize_t>(sizeof otherFailures));
  int status = 0;
  ::waitpid(opener, &status, 0);
  ::close(stop[1]);
  int writerStatus = 0;
  ::waitpid(writer, &writerStatus, 0);
  for (int fd : {ready[0], ready[1], counts[0], counts[1]}) ::close(fd);

  EXPECT_EQ(failures, 0) << firstFailure;
  EXPECT_EQ(otherFailures, 0);
  EXPECT_TRUE(WIFEXITED(writerStatus) && WEXITSTATUS(writerStatus) == 0) << "the writer failed";
  Database db(folder.path());
  registerTestAdapters(db);
  auto box = db.openBox<Note>("shared", kSharedKey);
  EXPECT_EQ(box->length(), static_cast<std::size_t>(kSharedRecords));
  EXPECT_EQ(box->get(Key(0))->title, "rewritten");
  // Nothing set aside, and no scratch file left behind.
  for (const auto& entry : fs::directory_iterator(folder.path())) {
    const std::string file = entry.path().filename().string();
    EXPECT_TRUE(file == "shared.qvbox" || file == "shared.qvbox-wal" || file == "shared.qvbox-shm")
        << file;
  }
}

}  // namespace
}  // namespace object_store_test
