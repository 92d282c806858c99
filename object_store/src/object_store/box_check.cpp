#include "object_store/box_check.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <cstdint>
#include <optional>
#include <tuple>
#include <vector>

#include "object_store/box_disk.h"
#include "object_store/box_layout.h"
#include "object_store/sqlite_access.h"
#include "object_store/store_error.h"

namespace object_store {

namespace {

// What tells whether a file changed: its identity, size and time of change (none: missing).
using FileState = std::optional<std::tuple<dev_t, ino_t, off_t, std::int64_t, long>>;

// The box file's and its logs' states.
std::vector<FileState> statesOf(const std::filesystem::path& path) {
  std::vector<FileState> states;
  for (const char* suffix : {"", "-journal", "-wal"}) {
    struct stat st {};
    if (::stat((path.string() + suffix).c_str(), &st) != 0) {
      states.emplace_back();
    } else {
      states.emplace_back(std::tuple(st.st_dev, st.st_ino, st.st_size,
                                     static_cast<std::int64_t>(st.st_ctim.tv_sec),
                                     st.st_ctim.tv_nsec));
    }
  }
  return states;
}

}  // namespace

CheckCopy::CheckCopy(const std::filesystem::path& path, const std::string& name)
    : copy_(uniqueScratch(path, name, kCheckScratchTag)) {
  for (const char* suffix : {"-journal", "-wal", ""}) {
    const std::filesystem::path from = path.string() + suffix;
    std::error_code ec;
    if (*suffix != '\0' && !std::filesystem::exists(from, ec)) continue;
    std::filesystem::copy_file(from, copy_.string() + suffix,
                               std::filesystem::copy_options::overwrite_existing, ec);
    if (ec) {
      removeScratch(copy_);
      throw ioFailure(ec.value(), "Box \"" + name + "\" could not be checked");
    }
  }
}

CheckCopy::~CheckCopy() {
  removeScratch(copy_);
}

int beginRead(sqlite3* db) {
  sqlite3_extended_result_codes(db, 1);
  const int rc =
      sqlite3_exec(db, "BEGIN; SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
  sqlite3_extended_result_codes(db, 0);
  return rc;
}

void checkAsItIs(const std::filesystem::path& path, const std::string& name,
                 const std::function<void(sqlite3*)>& check) {
  // SQLite deletes a log beside an empty file as it opens it, even read-only; and a box file is
  // never empty.
  std::error_code ec;
  if (std::filesystem::file_size(path, ec) == 0 && !ec) throwDamaged(name);
  constexpr int kAttempts = 5;
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    {
      auto db = openReadOnly(path, name);
      const int rc = beginRead(db.get());
      if (rc == SQLITE_OK) {
        check(db.get());
        return;
      }
      if (rc != SQLITE_READONLY_ROLLBACK) {
        throwSqliteFailure(db.get(), rc, "Box \"" + name + "\" could not be read");
      }
    }
    const auto before = statesOf(path);
    const CheckCopy copy(path, name);
    // Another opener rolled the journal back meanwhile, or wrote after it: read it again.
    if (statesOf(path) != before) continue;
    auto db = openDatabase(copy.path(), name, 0);
    check(db.get());
    return;
  }
  throw StoreError(StoreError::Kind::io,
                   "Box \"" + name + "\" kept changing while it was checked; try again.",
                   StoreError::IoCause::busy);
}

}  // namespace object_store
