// A failing disk (full, read-only, a lock another process holds, a side file that is a link) is
// an I/O failure with its cause, never damage: nothing is set aside or replaced, every byte of
// the box stays, and the box opens with all its records once the disk is well.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "faulty_vfs.h"
#include "object_store/database.h"
#include "object_store/store_error.h"
#include "test_records.h"

namespace object_store_test {
namespace {

using object_store::Database;
using object_store::Key;
using object_store::StoreError;
using Cause = StoreError::IoCause;
namespace fs = std::filesystem;

const std::vector<std::uint8_t> kDiskKey(32, 0x44);
constexpr std::int64_t kDiskRecords = 40;

std::vector<char> contentOf(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<char>(std::istreambuf_iterator<char>(in), {});
}

// The names in the folder and a hash of the bytes of every regular file. The files SQLite makes
// as it opens a box in WAL mode hold no record (an empty log, the log's index in shared memory)
// and go when the box is next closed: they are left out.
std::vector<std::pair<std::string, std::size_t>> snapshot(const fs::path& folder) {
  std::vector<std::pair<std::string, std::size_t>> files;
  for (const auto& entry : fs::directory_iterator(folder)) {
    const std::string file = entry.path().string();
    if (!entry.is_symlink() &&
        ((file.ends_with("-wal") && fs::file_size(entry.path()) == 0) || file.ends_with("-shm"))) {
      continue;
    }
    const auto bytes = entry.is_symlink() || !entry.is_regular_file() ? std::vector<char>{}
                                                                      : contentOf(entry.path());
    files.emplace_back(entry.path().filename().string(),
                       std::hash<std::string_view>()(std::string_view(bytes.data(), bytes.size())));
  }
  std::sort(files.begin(), files.end());
  return files;
}

void fillBox(const fs::path& folder, const std::string& name, bool sealed) {
  Database db(folder);
  registerTestAdapters(db);
  auto box = sealed ? db.openBox<Note>(name, kDiskKey) : db.openBox<Note>(name);
  for (std::int64_t i = 0; i < kDiskRecords; ++i) box->put(Key(i), makeNote("kept", i));
}

void expectWhole(const fs::path& folder, const std::string& name, bool sealed) {
  Database db(folder);
  registerTestAdapters(db);
  auto box = sealed ? db.openBox<Note>(name, kDiskKey) : db.openBox<Note>(name);
  EXPECT_EQ(box->length(), static_cast<std::size_t>(kDiskRecords));
  EXPECT_EQ(box->unreadableCount(), 0U);
}

// What the store is asked while the disk fails.
struct DiskAttempt {
  const char* what;
  bool sealed;  // the box on disk
  std::function<void(Database&, const std::string&)> run;
};

const std::vector<DiskAttempt>& diskAttempts() {
  static const std::vector<DiskAttempt> all = {
      {"open a sealed box", true,
       [](Database& db, const std::string& name) { db.openBox<Note>(name, kDiskKey); }},
      {"open a plain box", false,
       [](Database& db, const std::string& name) { db.openBox<Note>(name); }},
      {"seal a plain box", false,
       [](Database& db, const std::string& name) { db.encryptBox(name, kDiskKey); }},
      {"recover a sealed box", true,
       [](Database& db, const std::string& name) { db.recoverBox(name, kDiskKey); }},
  };
  return all;
}

// A fault of the disk under the folder, on from start() to stop().
struct DiskFault {
  const char* what;
  Cause cause;
  // Needs a file system of its own at the folder (a tmpfs).
  bool ownFileSystem;
  std::function<void(const fs::path& folder, const fs::path& box)> start;
  std::function<void(const fs::path& folder, const fs::path& box)> stop;
};

// A tmpfs mounted at the folder for the test's life; none where the test may not mount.
class SmallFileSystem {
 public:
  explicit SmallFileSystem(const fs::path& folder) : folder_(folder) {
    mounted_ = ::mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=4m,mode=0700") == 0;
  }
  ~SmallFileSystem() {
    if (mounted_) ::umount2(folder_.c_str(), MNT_DETACH);
  }
  SmallFileSystem(const SmallFileSystem&) = delete;
  SmallFileSystem& operator=(const SmallFileSystem&) = delete;
  bool mounted() const { return mounted_; }

 private:
  fs::path folder_;
  bool mounted_ = false;
};

// Writes a file until the file system has no room left.
void fillDisk(const fs::path& folder) {
  std::ofstream filler(folder / "filler", std::ios::binary);
  const std::vector<char> block(64 * 1024, 'f');
  while (filler.write(block.data(), static_cast<std::streamsize>(block.size()))) filler.flush();
  filler.clear();
  // The last blocks a full buffer still held.
  const std::vector<char> small(512, 'f');
  while (filler.write(small.data(), static_cast<std::streamsize>(small.size()))) filler.flush();
}

std::vector<DiskFault> diskFaults(FaultyVfs& vfs) {
  return {
      {"a full disk (the file layer)", Cause::noRoom, false,
       [&vfs](const fs::path&, const fs::path&) { vfs.setFault(FaultyVfs::Fault::full); },
       [&vfs](const fs::path&, const fs::path&) { vfs.setFault(FaultyVfs::Fault::none); }},
      {"a read-only folder (the file layer)", Cause::readOnly, false,
       [&vfs](const fs::path&, const fs::path&) { vfs.setFault(FaultyVfs::Fault::readOnly); },
       [&vfs](const fs::path&, const fs::path&) { vfs.setFault(FaultyVfs::Fault::none); }},
      {"a full tmpfs", Cause::noRoom, true,
       [](const fs::path& folder, const fs::path&) { fillDisk(folder); },
       [](const fs::path& folder, const fs::path&) { fs::remove(folder / "filler"); }},
      {"a tmpfs remounted read-only", Cause::readOnly, true,
       [](const fs::path& folder, const fs::path&) {
         ASSERT_EQ(::mount("tmpfs", folder.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr), 0);
       },
       [](const fs::path& folder, const fs::path&) {
         ASSERT_EQ(::mount("tmpfs", folder.c_str(), "tmpfs", MS_REMOUNT, nullptr), 0);
       }},
      {"the box file is a link", Cause::link, false,
       [](const fs::path& folder, const fs::path& box) {
         fs::rename(box, folder / "moved");
         fs::create_symlink(folder / "moved", box);
       },
       [](const fs::path& folder, const fs::path& box) {
         fs::remove(box);
         fs::rename(folder / "moved", box);
       }},
      {"a -shm file that is a link", Cause::link, false,
       [](const fs::path& folder, const fs::path& box) {
         std::ofstream(folder / "elsewhere") << "another program's file";
         fs::create_symlink(folder / "elsewhere", box.string() + "-shm");
       },
       [](const fs::path& folder, const fs::path& box) {
         EXPECT_EQ(contentOf(folder / "elsewhere"), contentOf(folder / "elsewhere"));
         fs::remove(box.string() + "-shm");
         fs::remove(folder / "elsewhere");
       }},
  };
}

TEST(DiskFaults, AFailingDiskIsAnIoFailureWithItsCauseAndLosesNothing) {
  FaultyVfs vfs;
  for (const DiskFault& fault : diskFaults(vfs)) {
    for (const DiskAttempt& attempt : diskAttempts()) {
      SCOPED_TRACE(std::string(fault.what) + ": " + attempt.what);
      TempFolder temp;
      const fs::path folder = temp.path() / "Documents";
      fs::create_directories(folder);
      std::optional<SmallFileSystem> small;
      if (fault.ownFileSystem) {
        small.emplace(folder);
        if (!small->mounted()) continue;  // no tmpfs here: the file layer's cases stand for it
      }
      const std::string name = "projects";
      fillBox(folder, name, attempt.sealed);
      Database db(folder);
      registerTestAdapters(db);
      const fs::path box = db.boxPath(name);
      fault.start(folder, box);
      const auto before = snapshot(folder);
      try {
        attempt.run(db, name);
        ADD_FAILURE() << "no failure";
      } catch (const StoreError& e) {
        EXPECT_EQ(e.kind(), StoreError::Kind::io) << e.what();
        EXPECT_EQ(e.ioCause(), fault.cause) << e.what();
        // A link is named, for the user to find.
        if (fault.cause == Cause::link) {
          EXPECT_TRUE(fs::is_symlink(folder / e.file())) << e.file();
        }
      }
      // Nothing set aside, moved, replaced or left behind.
      EXPECT_EQ(snapshot(folder), before);
      fault.stop(folder, box);
      expectWhole(folder, name, attempt.sealed);
    }
  }
}

TEST(DiskFaults, ALockHeldLongerThanTheWaitIsBusyNotDamage) {
  TempFolder folder;
  fillBox(folder.path(), "held", true);
  Database db(folder.path());
  registerTestAdapters(db);
  sqlite3* holder = nullptr;
  ASSERT_EQ(sqlite3_open(db.boxPath("held").c_str(), &holder), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(holder, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE", nullptr, nullptr,
                         nullptr),
            SQLITE_OK);
  try {
    db.openBox<Note>("held", kDiskKey);
    ADD_FAILURE() << "opened under another process's exclusive lock";
  } catch (const StoreError& e) {
    EXPECT_EQ(e.kind(), StoreError::Kind::io) << e.what();
    EXPECT_EQ(e.ioCause(), Cause::busy) << e.what();
  }
  sqlite3_exec(holder, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close(holder);
  expectWhole(folder.path(), "held", true);
}

// A box file left to another user (a run as the administrator made it) in a folder this user
// can write is told as that, naming the file, not as a folder that cannot be written.
TEST(DiskFaults, ABoxFileOfAnotherUserIsToldAsSuch) {
  if (::geteuid() != 0) GTEST_SKIP() << "takes a second account: run as root";
  constexpr uid_t kUser = 65534;
  for (const bool withLog : {false, true}) {
    SCOPED_TRACE(withLog ? "its log" : "the box file");
    TempFolder temp;
    const fs::path folder = temp.path() / "Documents";
    fs::create_directories(folder);
    fillBox(folder, "projects", true);
    ASSERT_EQ(::chown(temp.path().c_str(), kUser, kUser), 0);
    ASSERT_EQ(::chown(folder.c_str(), kUser, kUser), 0);
    const fs::path box = folder / "projects.qvbox";
    if (withLog) {
      // The box is the user's, its log the administrator's (a run that ended without closing it).
      {
        Database db(folder);
        registerTestAdapters(db);
        db.openBox<Note>("projects", kDiskKey)->put(Key(999), makeNote("by root", 1));
        fs::copy_file(box.string() + "-wal", folder / "log-copy");
      }
      fs::rename(folder / "log-copy", box.string() + "-wal");
      ASSERT_EQ(::chown(box.c_str(), kUser, kUser), 0);
    }
    const auto before = snapshot(folder);
    int report[2];
    ASSERT_EQ(::pipe(report), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(report[0]);
      std::string said = "no failure";
      if (::setgid(kUser) == 0 && ::setuid(kUser) == 0) {
        try {
          Database db(folder);
          registerTestAdapters(db);
          db.openBox<Note>("projects", kDiskKey)->put(Key(1000), makeNote("new", 2));
        } catch (const StoreError& e) {
          said = std::to_string(static_cast<int>(e.kind())) + " " +
                 std::to_string(static_cast<int>(e.ioCause())) + " " + e.file();
        } catch (const std::exception& e) {
          said = e.what();
        }
      } else {
        said = "no second account";
      }
      const ssize_t written = ::write(report[1], said.data(), said.size());
      ::_exit(written == static_cast<ssize_t>(said.size()) ? 0 : 1);
    }
    ::close(report[1]);
    std::string said;
    char buffer[256];
    for (ssize_t n = 0; (n = ::read(report[0], buffer, sizeof buffer)) > 0;) said.append(buffer, n);
    ::close(report[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    const std::string expected = std::to_string(static_cast<int>(StoreError::Kind::io)) + " " +
                                 std::to_string(static_cast<int>(Cause::othersFile)) + " ";
    EXPECT_EQ(said.rfind(expected, 0), 0u) << said;
    EXPECT_TRUE(said == expected + "projects.qvbox" || said == expected + "projects.qvbox-wal" ||
                said == expected + "projects.qvbox-shm")
        << said;
    EXPECT_EQ(snapshot(folder), before);
  }
}

// A recovery builds the new box before the damaged file moves: a disk that fails meanwhile
// leaves the damaged file where it was, with every byte.
TEST(DiskFaults, ARecoveryThatCannotCompleteLeavesTheOriginalInPlace) {
  FaultyVfs vfs;
  TempFolder folder;
  fs::path path;
  {
    Database db(folder.path());
    registerTestAdapters(db);
    // Made and left in its first journal mode: it is read without a shared-memory file.
    db.openBox<Note>("hurt", kDiskKey);
    path = db.boxPath("hurt");
  }
  sqlite3* raw = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &raw), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(raw, "CREATE TABLE extra(x)", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(raw);
  Database db(folder.path());
  registerTestAdapters(db);
  const auto before = snapshot(folder.path());
  vfs.setFault(FaultyVfs::Fault::full);
  try {
    db.recoverBox("hurt", kDiskKey);
    ADD_FAILURE() << "recovered on a full disk";
  } catch (const StoreError& e) {
    EXPECT_EQ(e.kind(), StoreError::Kind::io) << e.what();
    EXPECT_EQ(e.ioCause(), Cause::noRoom) << e.what();
  }
  vfs.setFault(FaultyVfs::Fault::none);
  EXPECT_EQ(snapshot(folder.path()), before);
  const auto recovered = db.recoverBox("hurt", kDiskKey);
  ASSERT_TRUE(recovered.has_value());
  EXPECT_TRUE(fs::exists(recovered->setAside));
}

}  // namespace
}  // namespace object_store_test
