// BoxFile::salvage: what a damaged box file still holds, read without changing it.
#include <sqlite3.h>

#include <cstddef>
#include <cstring>
#include <limits>
#include <map>
#include <mutex>
#include <set>

#include "object_store/binary_io.h"
#include "object_store/box_check.h"
#include "object_store/box_disk.h"
#include "object_store/box_file.h"
#include "object_store/box_layout.h"
#include "object_store/sqlite_access.h"
#include "object_store/store_error.h"

namespace object_store {

namespace {

// The file layer of salvage connections. SQLite reads the part of a page past the file's end as
// zeros and carries on: the page a cut runs through would give cells of zeros (row id 0, keys
// of other rows, zeroed payloads). Here a box file that ends inside a page fails that page
// instead, as damage, so it costs only its own rows. Every other call is the default layer's, the
// one in use when the file was opened.
struct SalvageFile {
  sqlite3_file base;
  sqlite3_file* real;
  bool boxFile;
};

sqlite3_file* realOf(sqlite3_file* file) {
  return reinterpret_cast<SalvageFile*>(file)->real;
}

int salvageClose(sqlite3_file* file) {
  sqlite3_file* real = realOf(file);
  const int rc = real->pMethods->xClose(real);
  sqlite3_free(real);
  return rc;
}
int salvageRead(sqlite3_file* file, void* data, int amount, sqlite3_int64 offset) {
  const int rc = realOf(file)->pMethods->xRead(realOf(file), data, amount, offset);
  if (rc == SQLITE_IOERR_SHORT_READ && reinterpret_cast<SalvageFile*>(file)->boxFile) {
    return SQLITE_CORRUPT;
  }
  return rc;
}
int salvageWrite(sqlite3_file* file, const void* data, int amount, sqlite3_int64 offset) {
  return realOf(file)->pMethods->xWrite(realOf(file), data, amount, offset);
}
int salvageTruncate(sqlite3_file* file, sqlite3_int64 size) {
  return realOf(file)->pMethods->xTruncate(realOf(file), size);
}
int salvageSync(sqlite3_file* file, int flags) {
  return realOf(file)->pMethods->xSync(realOf(file), flags);
}
int salvageFileSize(sqlite3_file* file, sqlite3_int64* size) {
  return realOf(file)->pMethods->xFileSize(realOf(file), size);
}
int salvageLock(sqlite3_file* file, int lock) {
  return realOf(file)->pMethods->xLock(realOf(file), lock);
}
int salvageUnlock(sqlite3_file* file, int lock) {
  return realOf(file)->pMethods->xUnlock(realOf(file), lock);
}
int salvageCheckReservedLock(sqlite3_file* file, int* out) {
  return realOf(file)->pMethods->xCheckReservedLock(realOf(file), out);
}
int salvageFileControl(sqlite3_file* file, int op, void* arg) {
  return realOf(file)->pMethods->xFileControl(realOf(file), op, arg);
}
int salvageSectorSize(sqlite3_file* file) {
  return realOf(file)->pMethods->xSectorSize(realOf(file));
}
int salvageDeviceCharacteristics(sqlite3_file* file) {
  return realOf(file)->pMethods->xDeviceCharacteristics(realOf(file));
}
int salvageShmMap(sqlite3_file* file, int region, int size, int extend, void volatile** out) {
  if (realOf(file)->pMethods->iVersion < 2) return SQLITE_IOERR_SHMMAP;
  return realOf(file)->pMethods->xShmMap(realOf(file), region, size, extend, out);
}
int salvageShmLock(sqlite3_file* file, int offset, int n, int flags) {
  if (realOf(file)->pMethods->iVersion < 2) return SQLITE_IOERR_SHMLOCK;
  return realOf(file)->pMethods->xShmLock(realOf(file), offset, n, flags);
}
void salvageShmBarrier(sqlite3_file* file) {
  if (realOf(file)->pMethods->iVersion >= 2) realOf(file)->pMethods->xShmBarrier(realOf(file));
}
int salvageShmUnmap(sqlite3_file* file, int deleteFlag) {
  if (realOf(file)->pMethods->iVersion < 2) return SQLITE_OK;
  return realOf(file)->pMethods->xShmUnmap(realOf(file), deleteFlag);
}
// Pages are read, never mapped: a mapped page past the end would not pass through xRead.
int salvageFetch(sqlite3_file*, sqlite3_int64, int, void** out) {
  *out = nullptr;
  return SQLITE_OK;
}
int salvageUnfetch(sqlite3_file*, sqlite3_int64, void*) {
  return SQLITE_OK;
}

const sqlite3_io_methods kSalvageMethods = {
    3,
    salvageClose,
    salvageRead,
    salvageWrite,
    salvageTruncate,
    salvageSync,
    salvageFileSize,
    salvageLock,
    salvageUnlock,
    salvageCheckReservedLock,
    salvageFileControl,
    salvageSectorSize,
    salvageDeviceCharacteristics,
    salvageShmMap,
    salvageShmLock,
    salvageShmBarrier,
    salvageShmUnmap,
    salvageFetch,
    salvageUnfetch,
};

// The default file layer now (tests put one of their own in its place for a while).
sqlite3_vfs* defaultLayer(sqlite3_vfs*) {
  return sqlite3_vfs_find(nullptr);
}

int salvageOpen(sqlite3_vfs* vfs, sqlite3_filename name, sqlite3_file* file, int flags,
                int* outFlags) {
  auto* own = reinterpret_cast<SalvageFile*>(file);
  own->base.pMethods = nullptr;
  sqlite3_vfs* base = defaultLayer(vfs);
  own->real = static_cast<sqlite3_file*>(sqlite3_malloc(base->szOsFile));
  if (own->real == nullptr) return SQLITE_NOMEM;
  std::memset(own->real, 0, static_cast<std::size_t>(base->szOsFile));
  own->boxFile = (flags & SQLITE_OPEN_MAIN_DB) != 0;
  const int rc = base->xOpen(base, name, own->real, flags, outFlags);
  if (own->real->pMethods == nullptr) {
    sqlite3_free(own->real);
    own->real = nullptr;
    return rc == SQLITE_OK ? SQLITE_CANTOPEN : rc;
  }
  own->base.pMethods = &kSalvageMethods;
  return rc;
}
int salvageDelete(sqlite3_vfs* vfs, const char* name, int syncFolder) {
  return defaultLayer(vfs)->xDelete(defaultLayer(vfs), name, syncFolder);
}
int salvageAccess(sqlite3_vfs* vfs, const char* name, int flags, int* out) {
  return defaultLayer(vfs)->xAccess(defaultLayer(vfs), name, flags, out);
}
int salvageFullPathname(sqlite3_vfs* vfs, const char* name, int size, char* out) {
  return defaultLayer(vfs)->xFullPathname(defaultLayer(vfs), name, size, out);
}
int salvageRandomness(sqlite3_vfs* vfs, int size, char* out) {
  return defaultLayer(vfs)->xRandomness(defaultLayer(vfs), size, out);
}
int salvageSleep(sqlite3_vfs* vfs, int microseconds) {
  return defaultLayer(vfs)->xSleep(defaultLayer(vfs), microseconds);
}
int salvageCurrentTime(sqlite3_vfs* vfs, double* out) {
  return defaultLayer(vfs)->xCurrentTime(defaultLayer(vfs), out);
}
int salvageGetLastError(sqlite3_vfs* vfs, int size, char* out) {
  return defaultLayer(vfs)->xGetLastError(defaultLayer(vfs), size, out);
}
int salvageCurrentTimeInt64(sqlite3_vfs* vfs, sqlite3_int64* out) {
  return defaultLayer(vfs)->xCurrentTimeInt64(defaultLayer(vfs), out);
}

// The name of the salvage file layer, registered once (not as the default).
const char* salvageLayer() {
  static std::once_flag once;
  static sqlite3_vfs layer{};
  std::call_once(once, [] {
    sqlite3_vfs* base = sqlite3_vfs_find(nullptr);
    layer.iVersion = 2;
    layer.szOsFile = static_cast<int>(sizeof(SalvageFile));
    layer.mxPathname = base->mxPathname;
    layer.zName = "object-store-salvage";
    layer.xOpen = salvageOpen;
    layer.xDelete = salvageDelete;
    layer.xAccess = salvageAccess;
    layer.xFullPathname = salvageFullPathname;
    layer.xRandomness = salvageRandomness;
    layer.xSleep = salvageSleep;
    layer.xCurrentTime = salvageCurrentTime;
    layer.xGetLastError = salvageGetLastError;
    layer.xCurrentTimeInt64 = salvageCurrentTimeInt64;
    sqlite3_vfs_register(&layer, 0);
  });
  return layer.zName;
}

// A file cut short at a page's end (its header counts more pages than it holds) is refused as a
// whole by SQLite, although its first pages, the layout and most records, can still be read.
// Allowed so on a connection that only salvages, the pages past the end fail one by one instead,
// costing only their own rows.
void readPastTheEnd(sqlite3* db) {
  sqlite3_db_config(db, SQLITE_DBCONFIG_WRITABLE_SCHEMA, 1, nullptr);
  sqlite3_exec(db, "PRAGMA mmap_size=0", nullptr, nullptr, nullptr);
}

// The rows a salvage has taken, within its bounds: each row whose key is a key and whose
// payload reads whole, the others counted.
class Harvest {
 public:
  Harvest(const std::string& name, const std::optional<BoxCipher>& cipher,
          const BoxFile::SalvageBounds& bounds)
      : name_(name), cipher_(cipher), bounds_(bounds) {}

  // One more row visited or row id tried; past the bounds the salvage fails.
  void step() {
    if (++steps_ > bounds_.steps ||
        (bounds_.deadline && std::chrono::steady_clock::now() > *bounds_.deadline)) {
      beyond();
    }
  }

  void take(sqlite3_stmt* st, int keyColumn) {
    // Asked before the bytes are: reading them may convert the value.
    const bool blobKey = sqlite3_column_type(st, keyColumn) == SQLITE_BLOB;
    BoxFile::StoredRow row{blobOf(st, keyColumn), blobOf(st, keyColumn + 1)};
    if (!reads(row)) {
      ++unreadable_;
      return;
    }
    kept_ += row.first.size() + row.second.size();
    if (kept_ > bounds_.bytes) beyond();
    found_.emplace_back(std::move(row), blobKey);
  }

  // The rows to carry: of the rows of one key the last that reads (the rows are taken in row id
  // order, the order of their writes); a key of another kind beside the same key as a blob is
  // not carried, as the store's writes went to the blob.
  BoxFile::Salvaged salvaged() && {
    std::set<std::vector<std::uint8_t>, EncodedKeyLess> blobKeys;
    for (const auto& [row, blobKey] : found_) {
      if (blobKey) blobKeys.insert(row.first);
    }
    BoxFile::Salvaged out;
    out.unreadable = unreadable_;
    std::map<std::vector<std::uint8_t>, std::size_t, EncodedKeyLess> placeOf;
    for (auto& [row, blobKey] : found_) {
      if (!blobKey && blobKeys.count(row.first) != 0) continue;
      const auto [place, added] = placeOf.emplace(row.first, out.rows.size());
      if (added) {
        out.rows.push_back(std::move(row));
      } else {
        out.rows[place->second] = std::move(row);
      }
    }
    return out;
  }

  bool empty() const { return found_.empty(); }

 private:
  static std::vector<std::uint8_t> blobOf(sqlite3_stmt* st, int column) {
    const auto* data = static_cast<const std::uint8_t*>(sqlite3_column_blob(st, column));
    const int size = sqlite3_column_bytes(st, column);
    return data == nullptr ? std::vector<std::uint8_t>{}
                           : std::vector<std::uint8_t>(data, data + size);
  }

  bool reads(const BoxFile::StoredRow& row) const {
    try {
      (void)Key::decode(row.first);
    } catch (const std::exception&) {
      return false;
    }
    if (cipher_) return cipher_->open(row.second, recordAad(name_, row.first)).has_value();
    return isWholeRecord(row.second);
  }

  [[noreturn]] void beyond() const {
    throw StoreError(StoreError::Kind::beyondBounds,
                     "Box \"" + name_ + "\" could not be salvaged within its bounds.");
  }

  const std::string& name_;
  const std::optional<BoxCipher>& cipher_;
  const BoxFile::SalvageBounds& bounds_;
  std::size_t steps_ = 0;
  std::size_t kept_ = 0;
  std::size_t unreadable_ = 0;
  std::vector<std::pair<BoxFile::StoredRow, bool>> found_;
};

using StatementPtr = std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)>;

// Walks the records table by row id, forward only: every row is taken once, in row id order,
// and a row id at or before the last one taken (a damaged page's cell) is passed over. Where a
// row cannot be reached (a page that fails), the walk finds the nearest row id past it from
// which the table reads again, by doubling steps and then halving, so that a gap of any width
// costs a few dozen tries.
void walkByRowId(sqlite3_stmt* st, Harvest& harvest) {
  constexpr std::int64_t kLast = std::numeric_limits<std::int64_t>::max();
  // Reads from past `after`; SQLITE_DONE or the error that stopped it. `after` follows the rows
  // taken.
  const auto run = [&](std::int64_t& after) {
    sqlite3_reset(st);
    sqlite3_bind_int64(st, 1, after);
    int step = SQLITE_ROW;
    for (;;) {
      harvest.step();
      step = sqlite3_step(st);
      if (step != SQLITE_ROW) return step;
      const std::int64_t rowId = sqlite3_column_int64(st, 0);
      if (rowId <= after) continue;
      after = rowId;
      harvest.take(st, 1);
      if (after == kLast) return SQLITE_DONE;
    }
  };
  // Whether the table reads (a row, or its end) from past `start`.
  const auto reads = [&](std::int64_t start) {
    harvest.step();
    sqlite3_reset(st);
    sqlite3_bind_int64(st, 1, start);
    const int step = sqlite3_step(st);
    return step == SQLITE_ROW || step == SQLITE_DONE;
  };
  std::int64_t after = std::numeric_limits<std::int64_t>::min();
  while (run(after) != SQLITE_DONE) {
    // `after` fails: the first start past it that reads.
    std::int64_t failing = after;
    std::int64_t reading = after;
    for (std::int64_t width = 1;; width = width > kLast / 2 ? kLast : width * 2) {
      const std::int64_t next = failing > kLast - width ? kLast : failing + width;
      if (reads(next)) {
        reading = next;
        break;
      }
      if (next == kLast) return;
      failing = next;
    }
    // Halved in unsigned arithmetic: the gap may be wider than the largest row id.
    const auto gap = [&] {
      return static_cast<std::uint64_t>(reading) - static_cast<std::uint64_t>(failing);
    };
    while (gap() > 1) {
      const auto middle =
          static_cast<std::int64_t>(static_cast<std::uint64_t>(failing) + gap() / 2);
      (reads(middle) ? reading : failing) = middle;
    }
    after = reading;
  }
}

// The rows BoxFile::salvage takes, read through `db`.
BoxFile::Salvaged salvageRows(sqlite3* db, const std::string& name,
                              const std::optional<BoxCipher>& cipher,
                              const BoxFile::SalvageBounds& bounds) {
  Meta meta;
  try {
    // Only read: a schema of another shape cannot change what is read from it.
    meta = readMeta(db, name, Schema::tablesOnly);
  } catch (const StoreError& e) {
    if (e.kind() == StoreError::Kind::io) throw;
    throwDamaged(name);
  }
  if (meta.encrypted != cipher.has_value()) {
    throw StoreError(StoreError::Kind::undecryptable, "Box \"" + name + "\" needs another key.");
  }
  // A key that opens neither check is the box's only if it opens a record.
  const bool keyChecked = !cipher ||
                          opensCheck(*cipher, meta.check, labelledAad(name, kCheckLabel)) ||
                          opensCheck(*cipher, meta.check2, labelledAad(name, kSecondCheckLabel));
  Harvest harvest(name, cipher, bounds);
  sqlite3_stmt* raw = nullptr;
  if (sqlite3_prepare_v2(db,
                         "SELECT rowid, key, payload FROM records WHERE rowid > ?1 ORDER BY rowid",
                         -1, &raw, nullptr) == SQLITE_OK) {
    const StatementPtr st(raw, &sqlite3_finalize);
    walkByRowId(st.get(), harvest);
  } else if (sqlite3_prepare_v2(db, "SELECT key, payload FROM records", -1, &raw, nullptr) ==
             SQLITE_OK) {
    // A records table without row ids (not of the store's making): one pass, as far as it reads.
    const StatementPtr st(raw, &sqlite3_finalize);
    for (;;) {
      harvest.step();
      if (sqlite3_step(st.get()) != SQLITE_ROW) break;
      harvest.take(st.get(), 0);
    }
  }
  if (!keyChecked && harvest.empty()) {
    throw StoreError(StoreError::Kind::undecryptable,
                     "Box \"" + name + "\" cannot be decrypted with the given key.");
  }
  return std::move(harvest).salvaged();
}

}  // namespace

namespace {
BoxFile::Salvaged salvageFile(const std::filesystem::path& path, const std::string& name,
                              const std::optional<BoxCipher>& cipher,
                              const BoxFile::SalvageBounds& bounds);
}  // namespace

BoxFile::SalvageBounds BoxFile::SalvageBounds::forFileOf(std::uintmax_t size) {
  // A sound file holds at most a row per few bytes and a gap per page, each gap a few dozen tries;
  // the rows kept are at most its bytes.
  const auto bytes = static_cast<std::size_t>(
      std::min<std::uintmax_t>(size, std::numeric_limits<std::size_t>::max() / 8));
  SalvageBounds bounds;
  bounds.steps = 100000 + bytes;
  bounds.bytes = (1u << 20) + 2 * bytes;
  bounds.deadline = std::chrono::steady_clock::now() + std::chrono::minutes(5);
  return bounds;
}

BoxFile::Salvaged BoxFile::salvage(const std::filesystem::path& path, const std::string& name,
                                   const std::optional<BoxCipher>& cipher,
                                   std::optional<SalvageBounds> bounds) {
  // Opening an empty file deletes the log beside it, even read-only; and it holds nothing.
  std::error_code ec;
  const std::uintmax_t size = std::filesystem::file_size(path, ec);
  if (size == 0 && !ec) throwDamaged(name);
  refuseLinks(path, name);
  settleLeftovers(path, name);
  if (!bounds) {
    std::error_code logError;
    const std::uintmax_t log = std::filesystem::file_size(path.string() + "-wal", logError);
    bounds = SalvageBounds::forFileOf((ec ? 0 : size) + (logError ? 0 : log));
  }
  try {
    return salvageFile(path, name, cipher, *bounds);
  } catch (const StoreError& e) {
    if (e.kind() != StoreError::Kind::beyondBounds) throw;
    // Named for the user, who may move it out of the way.
    throw StoreError(e.kind(), e.what(), e.ioCause(), path.filename().string());
  }
}

namespace {

BoxFile::Salvaged salvageFile(const std::filesystem::path& path, const std::string& name,
                              const std::optional<BoxCipher>& cipher,
                              const BoxFile::SalvageBounds& bounds) {
  const char* layer = salvageLayer();
  const auto db = openReadOnly(path, name, layer);
  readPastTheEnd(db.get());
  const int rc = beginRead(db.get());
  if (rc == SQLITE_READONLY_ROLLBACK) {
    // A hot journal: the records are read from a copy that takes it back, as opening would.
    const CheckCopy copy(path, name);
    const auto copyDb = openDatabase(copy.path(), name, 0, layer);
    readPastTheEnd(copyDb.get());
    return salvageRows(copyDb.get(), name, cipher, bounds);
  }
  if (rc != SQLITE_OK) throwSqliteFailure(db.get(), rc, "Box \"" + name + "\" could not be read");
  return salvageRows(db.get(), name, cipher, bounds);
}

}  // namespace

}  // namespace object_store
