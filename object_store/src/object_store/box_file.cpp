#include "object_store/box_file.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <limits>
#include <set>
#include <tuple>

#include "object_store/store_error.h"

namespace object_store {

namespace {

constexpr const char* kFormat = "qvbox-1";
constexpr const char* kCipherNone = "none";
constexpr const char* kCipherGcm = "aes-256-gcm";
// Sealed at creation with the box key; opening it proves the key before any record is read.
constexpr const char* kKeyCheckText = "object-store key check";
// A box file and the files SQLite keeps beside it.
constexpr const char* kSideSuffixes[] = {"", "-journal", "-wal", "-shm"};
// The box's tables, exactly as a box is made: nothing else (no trigger, view, index or table of
// its own) may be in the file.
constexpr const char* kMetaTableSql =
    "CREATE TABLE meta(name TEXT PRIMARY KEY, value BLOB NOT NULL)";
constexpr const char* kRecordsTableSql =
    "CREATE TABLE records(key BLOB PRIMARY KEY, payload BLOB NOT NULL)";

std::vector<std::uint8_t> bytesOf(const std::string& text) {
  return std::vector<std::uint8_t>(text.begin(), text.end());
}

class Statement {
 public:
  Statement(sqlite3* db, const char* sql) : db_(db) {
    if (sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK) fail("prepare");
  }
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  void bindText(int index, const std::string& text) {
    sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
  }
  void bindBlob(int index, const std::vector<std::uint8_t>& blob) {
    sqlite3_bind_blob(stmt_, index, blob.data(), static_cast<int>(blob.size()), SQLITE_TRANSIENT);
  }
  // True while a row is available.
  bool step() {
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    fail("step");
  }
  std::vector<std::uint8_t> blob(int column) const {
    const auto* data = static_cast<const std::uint8_t*>(sqlite3_column_blob(stmt_, column));
    const int size = sqlite3_column_bytes(stmt_, column);
    return data == nullptr ? std::vector<std::uint8_t>{}
                           : std::vector<std::uint8_t>(data, data + size);
  }
  std::int64_t integer(int column) const { return sqlite3_column_int64(stmt_, column); }
  bool isNull(int column) const { return sqlite3_column_type(stmt_, column) == SQLITE_NULL; }
  std::string text(int column) const {
    const auto blobBytes = blob(column);
    return std::string(blobBytes.begin(), blobBytes.end());
  }

 private:
  [[noreturn]] void fail(const char* what) const {
    const int code = sqlite3_errcode(db_);
    const auto kind = (code == SQLITE_CORRUPT || code == SQLITE_NOTADB) ? StoreError::Kind::damaged
                                                                        : StoreError::Kind::io;
    throw StoreError(kind, std::string("Box file ") + what + " failed: " + sqlite3_errmsg(db_));
  }

  sqlite3* db_;
  sqlite3_stmt* stmt_ = nullptr;
};

void exec(sqlite3* db, const char* sql) {
  char* error = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
    const int code = sqlite3_errcode(db);
    std::string message = error != nullptr ? error : "unknown error";
    sqlite3_free(error);
    const auto kind = (code == SQLITE_CORRUPT || code == SQLITE_NOTADB) ? StoreError::Kind::damaged
                                                                        : StoreError::Kind::io;
    throw StoreError(kind, "Box file operation failed: " + message);
  }
}

// Rolls back unless committed, so a failed write leaves the file as it was.
class Transaction {
 public:
  explicit Transaction(sqlite3* db) : db_(db) { exec(db_, "BEGIN IMMEDIATE"); }
  ~Transaction() {
    if (!done_) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  }
  void commit() {
    exec(db_, "COMMIT");
    done_ = true;
  }

 private:
  sqlite3* db_;
  bool done_ = false;
};

struct DbCloser {
  void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};

std::optional<std::vector<std::uint8_t>> metaValue(sqlite3* db, const char* name) {
  Statement st(db, "SELECT value FROM meta WHERE name = ?1");
  st.bindText(1, name);
  if (!st.step()) return std::nullopt;
  return st.blob(0);
}

[[noreturn]] void throwDamaged(const std::string& name) {
  throw StoreError(StoreError::Kind::damaged,
                   "Box \"" + name + "\" is damaged and cannot be read.");
}

std::vector<std::uint8_t> labelledAad(const std::string& name, const std::string& label) {
  std::vector<std::uint8_t> aad = bytesOf(name);
  aad.push_back(0x00);
  aad.insert(aad.end(), label.begin(), label.end());
  return aad;
}

std::vector<std::uint8_t> recordAad(const std::string& name,
                                    const std::vector<std::uint8_t>& encodedKey) {
  std::vector<std::uint8_t> aad = bytesOf(name);
  aad.push_back(0x00);
  aad.insert(aad.end(), encodedKey.begin(), encodedKey.end());
  return aad;
}

// Two seals of the key-check text: one damaged copy is then told from a wrong key.
constexpr const char* kCheckLabel = "key-check";
constexpr const char* kSecondCheckLabel = "key-check-2";

bool opensCheck(const BoxCipher& cipher, const std::optional<std::vector<std::uint8_t>>& sealed,
                const std::vector<std::uint8_t>& aad) {
  if (!sealed) return false;
  const auto opened = cipher.open(*sealed, aad);
  return opened && *opened == bytesOf(kKeyCheckText);
}

std::unique_ptr<sqlite3, DbCloser> openDatabase(const std::filesystem::path& path,
                                                const std::string& name, int extraFlags) {
  sqlite3* raw = nullptr;
  const int mode = (extraFlags & SQLITE_OPEN_READONLY) != 0 ? 0 : SQLITE_OPEN_READWRITE;
  const int rc =
      sqlite3_open_v2(path.c_str(), &raw, mode | SQLITE_OPEN_FULLMUTEX | extraFlags, nullptr);
  std::unique_ptr<sqlite3, DbCloser> db(raw);
  if (rc != SQLITE_OK) {
    throw StoreError(StoreError::Kind::io, "Box \"" + name + "\" could not be opened: " +
                                               (raw ? sqlite3_errmsg(raw) : "out of memory"));
  }
  sqlite3_busy_timeout(db.get(), 5000);
  sqlite3_extended_result_codes(db.get(), 0);
  return db;
}

// A connection that can only read: it never rolls a journal back into the file, and it neither
// checkpoints nor deletes a write-ahead log when it closes.
std::unique_ptr<sqlite3, DbCloser> openReadOnly(const std::filesystem::path& path,
                                                const std::string& name) {
  auto db = openDatabase(path, name, SQLITE_OPEN_READONLY);
  sqlite3_db_config(db.get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  return db;
}

// Moves from onto to unless to exists (EEXIST then). Falls back to link and unlink where the
// file system has no such rename.
int renameNoReplace(const std::filesystem::path& from, const std::filesystem::path& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return errno;
  if (::link(from.c_str(), to.c_str()) != 0) return errno;
  ::unlink(from.c_str());
  return 0;
}

void syncFolder(const std::filesystem::path& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

void removeScratch(const std::filesystem::path& scratch) {
  std::error_code ec;
  for (const char* suffix : kSideSuffixes) {
    std::filesystem::remove(scratch.string() + suffix, ec);
  }
}

}  // namespace

std::filesystem::path asideName(const std::filesystem::path& path) {
  std::error_code ec;
  for (int n = 1; n <= 1000; ++n) {
    const std::string aside = path.string() + "-unreadable-" + std::to_string(n);
    bool taken = false;
    for (const char* suffix : kSideSuffixes) {
      taken = taken || std::filesystem::exists(aside + suffix, ec) || ec;
    }
    if (!taken) return aside;
  }
  throw StoreError(StoreError::Kind::io,
                   "No free name to set " + path.filename().string() + " aside beside it.");
}

namespace {

// Log files left beside a box file that is gone belong to that lost box: SQLite would replay
// them into a new file of the same name (bringing back old records or damaging it). They are
// moved aside under the name a set-aside box gets, never deleted.
void setAsideOrphanedSideFiles(const std::filesystem::path& path, const std::string& name) {
  std::error_code ec;
  if (std::filesystem::exists(path, ec)) return;
  std::vector<std::string> found;
  for (const char* suffix : kSideSuffixes) {
    if (*suffix != '\0' && std::filesystem::exists(path.string() + suffix, ec)) {
      found.push_back(suffix);
    }
  }
  if (found.empty()) return;
  const std::filesystem::path aside = asideName(path);
  for (const std::string& suffix : found) {
    std::filesystem::rename(path.string() + suffix, aside.string() + suffix, ec);
    if (ec) {
      throw StoreError(StoreError::Kind::io, "Box \"" + name +
                                                 "\" could not be created: its old log files "
                                                 "cannot be moved aside: " +
                                                 ec.message());
    }
  }
}

// A file of its own beside the box, "<path><tag>" and six random characters (mkstemp): processes
// working on the same box never share a scratch file.
std::filesystem::path uniqueScratch(const std::filesystem::path& path, const std::string& name,
                                    const char* tag) {
  std::string pattern = path.string() + tag + "XXXXXX";
  const int fd = ::mkstemp(pattern.data());
  if (fd < 0) {
    throw StoreError(StoreError::Kind::io, "Box \"" + name + "\" has no room for a scratch file: " +
                                               std::strerror(errno));
  }
  ::close(fd);
  return pattern;
}

// A new box is built complete in a scratch file beside it and only then moved under its own
// name, so a file under a box's name always held a box: one without tables is damage (a
// truncated or emptied file), never an unfinished creation.
void createBoxFile(const std::filesystem::path& path, const std::string& name,
                   const std::optional<BoxCipher>& cipher) {
  const std::filesystem::path scratch = uniqueScratch(path, name, "-new-");
  try {
    auto db = openDatabase(scratch, name, 0);
    exec(db.get(), "PRAGMA synchronous=FULL");
    Transaction tx(db.get());
    exec(db.get(), kMetaTableSql);
    exec(db.get(), kRecordsTableSql);
    auto putMeta = [&](const char* metaName, const std::vector<std::uint8_t>& value) {
      Statement st(db.get(), "INSERT INTO meta(name, value) VALUES(?1, ?2)");
      st.bindText(1, metaName);
      st.bindBlob(2, value);
      st.step();
    };
    putMeta("format", bytesOf(kFormat));
    putMeta("box", bytesOf(name));
    putMeta("cipher", bytesOf(cipher ? kCipherGcm : kCipherNone));
    if (cipher) {
      putMeta("check", cipher->seal(bytesOf(kKeyCheckText), labelledAad(name, kCheckLabel)));
      putMeta("check2", cipher->seal(bytesOf(kKeyCheckText), labelledAad(name, kSecondCheckLabel)));
    }
    tx.commit();
  } catch (...) {
    removeScratch(scratch);
    throw;
  }
  int error = 0;
  try {
    setAsideOrphanedSideFiles(path, name);
    error = renameNoReplace(scratch, path);
  } catch (...) {
    removeScratch(scratch);
    throw;
  }
  if (error == EEXIST) {
    // Another opener made it meanwhile: that one is the box.
    removeScratch(scratch);
    return;
  }
  if (error != 0) {
    removeScratch(scratch);
    throw StoreError(StoreError::Kind::io,
                     "Box \"" + name + "\" could not be created: " + std::strerror(error));
  }
  syncFolder(path.parent_path());
}

struct Meta {
  bool encrypted = false;
  std::optional<std::vector<std::uint8_t>> check;
  std::optional<std::vector<std::uint8_t>> check2;
};

// True when the file's schema is exactly the box's: its two tables with their columns and
// keys, and their two key indexes; SQLite's own statistics tables (made by ANALYZE) may be there
// too, as they only guide its query planner. A records table without its key keeps every put as
// one more row (the old value comes back on the next open); a trigger or a view can undo or
// redirect writes behind the store's back.
bool hasBoxSchema(sqlite3* db) {
  struct Entry {
    const char* type;
    const char* name;
    const char* table;
    const char* sql;  // nullptr: none (an index SQLite made for a key)
    bool optional;
  };
  // In the order of the query below.
  const Entry expected[] = {
      {"index", "sqlite_autoindex_meta_1", "meta", nullptr, false},
      {"index", "sqlite_autoindex_records_1", "records", nullptr, false},
      {"table", "meta", "meta", kMetaTableSql, false},
      {"table", "records", "records", kRecordsTableSql, false},
      {"table", "sqlite_stat1", "sqlite_stat1", "CREATE TABLE sqlite_stat1(tbl,idx,stat)", true},
      {"table", "sqlite_stat4", "sqlite_stat4",
       "CREATE TABLE sqlite_stat4(tbl,idx,neq,nlt,ndlt,sample)", true},
  };
  Statement st(db, "SELECT type, name, tbl_name, sql FROM sqlite_master ORDER BY type, name");
  std::size_t next = 0;
  while (st.step()) {
    const auto matches = [&](const Entry& entry) {
      return st.text(0) == entry.type && st.text(1) == entry.name && st.text(2) == entry.table &&
             (entry.sql == nullptr ? st.isNull(3) : !st.isNull(3) && st.text(3) == entry.sql);
    };
    while (next < std::size(expected) && expected[next].optional && !matches(expected[next])) {
      ++next;
    }
    if (next == std::size(expected) || !matches(expected[next])) return false;
    ++next;
  }
  for (; next < std::size(expected); ++next) {
    if (!expected[next].optional) return false;
  }
  return true;
}

// True when a key of the records or a name of the meta table is of another kind than the store
// writes (a blob, a text). The primary key tells kinds apart, so a text key beside the same key
// as a blob is a second row: the store's writes would miss it and it would shadow them.
bool holdsOtherKinds(sqlite3* db) {
  // NULL, numbers and texts sort before every blob: the smallest key tells.
  Statement keys(db, "SELECT typeof(key) FROM records ORDER BY key LIMIT 1");
  if (keys.step() && keys.text(0) != "blob") return true;
  Statement names(db, "SELECT count(*) FROM meta WHERE typeof(name) <> 'text'");
  return names.step() && names.integer(0) != 0;
}

// True when SQLite finds each of the box's tables consistent with its key index. An index that
// misses a row makes a put one more row for its key, the old value coming back on the next
// open; one that points at another row makes a put or a removal hit another record.
bool keysIndexed(sqlite3* db) {
  for (const char* sql : {"PRAGMA integrity_check(records)", "PRAGMA integrity_check(meta)"}) {
    Statement st(db, sql);
    if (!st.step() || st.text(0) != "ok") return false;
  }
  return true;
}

// Which schema a reader of the file asks for.
enum class Schema {
  exact,       // the box's own and nothing else: the file is opened for writing
  tablesOnly,  // both tables there: enough to read what a damaged file still holds
};

// Reads and checks the schema and the meta table; writes nothing.
Meta readMeta(sqlite3* db, const std::string& name, Schema schema = Schema::exact) {
  std::optional<std::vector<std::uint8_t>> format, storedName, cipherName;
  Meta meta;
  try {
    if (schema == Schema::exact) {
      if (!hasBoxSchema(db) || holdsOtherKinds(db) || !keysIndexed(db)) throwDamaged(name);
    } else {
      // Both tables, the records with their columns: a file missing either is damaged,
      // whatever else it holds.
      Statement tables(db,
                       "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name IN "
                       "('meta', 'records')");
      if (!tables.step() || tables.integer(0) != 2) throwDamaged(name);
      Statement records(db, "SELECT key, payload FROM records LIMIT 0");
    }
    format = metaValue(db, "format");
    storedName = metaValue(db, "box");
    cipherName = metaValue(db, "cipher");
    meta.check = metaValue(db, "check");
    meta.check2 = metaValue(db, "check2");
  } catch (const StoreError&) {
    throwDamaged(name);
  }
  if (!format || *format != bytesOf(kFormat) || !storedName || *storedName != bytesOf(name) ||
      !cipherName) {
    throwDamaged(name);
  }
  meta.encrypted = *cipherName == bytesOf(kCipherGcm);
  if (!meta.encrypted && *cipherName != bytesOf(kCipherNone)) throwDamaged(name);
  return meta;
}

// The key opened the check, its second copy, or a record: it is the box's key.
bool keyProven(sqlite3* db, const std::string& name, const BoxCipher& cipher, const Meta& meta) {
  if (opensCheck(cipher, meta.check2, labelledAad(name, kSecondCheckLabel))) return true;
  try {
    Statement st(db, "SELECT key, payload FROM records");
    while (st.step()) {
      if (cipher.open(st.blob(1), recordAad(name, st.blob(0)))) return true;
    }
  } catch (const StoreError&) {
  }
  return false;
}

}  // namespace

BoxFile::BoxFile(sqlite3* db, std::string name, std::optional<BoxCipher> cipher)
    : db_(db), name_(std::move(name)), cipher_(std::move(cipher)) {}

BoxFile::~BoxFile() {
  sqlite3_close_v2(db_);
}

std::vector<std::uint8_t> BoxFile::associatedData(
    const std::vector<std::uint8_t>& encodedKey) const {
  return recordAad(name_, encodedKey);
}

namespace {

// The checks that a file is this box and that the cipher is its key; they only read.
void checkBox(sqlite3* db, const std::string& name, const std::optional<BoxCipher>& cipher) {
  const Meta meta = readMeta(db, name);
  if (meta.encrypted != cipher.has_value()) {
    throw StoreError(StoreError::Kind::undecryptable,
                     meta.encrypted ? "Box \"" + name + "\" is encrypted and needs its key."
                                    : "Box \"" + name + "\" is not encrypted.");
  }
  if (meta.encrypted && !opensCheck(*cipher, meta.check, labelledAad(name, kCheckLabel))) {
    // A check that is missing, or that this key provably belongs to, is damage, not a wrong key.
    if (!meta.check || keyProven(db, name, *cipher, meta)) {
      throw StoreError(StoreError::Kind::damaged,
                       "Box \"" + name + "\" has a damaged key check and cannot be read.");
    }
    throw StoreError(StoreError::Kind::undecryptable,
                     "Box \"" + name + "\" cannot be decrypted with the given key.");
  }
}

// The logs SQLite folds into a box file when it opens it: a write-ahead log, or the rollback
// journal of a write that did not finish.
bool hasLog(const std::filesystem::path& path) {
  std::error_code ec;
  return std::filesystem::exists(path.string() + "-wal", ec) ||
         std::filesystem::exists(path.string() + "-journal", ec);
}

// Every record of the file, opened with the cipher; see Contents.
BoxFile::Contents readContents(sqlite3* db, const std::string& name,
                               const std::optional<BoxCipher>& cipher) {
  BoxFile::Contents out;
  // Blob comparison is byte order, which is the key order by construction of the encoding.
  Statement st(db, "SELECT key, payload FROM records ORDER BY key");
  while (st.step()) {
    std::vector<std::uint8_t> encodedKey = st.blob(0);
    std::optional<Key> key;
    try {
      key = Key::decode(encodedKey);
    } catch (const std::exception&) {
    }
    std::vector<std::uint8_t> payload = st.blob(1);
    if (key && cipher) {
      auto plain = cipher->open(payload, recordAad(name, encodedKey));
      if (plain) {
        payload = std::move(*plain);
      } else {
        key.reset();
      }
    }
    if (!key) {
      out.unreadable.push_back(std::move(encodedKey));
      continue;
    }
    out.records.emplace_back(std::move(*key), std::move(payload));
  }
  return out;
}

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

// A copy of the box file and its logs under a name of its own beside it, removed with its side
// files when done.
class CheckCopy {
 public:
  explicit CheckCopy(const std::filesystem::path& path, const std::string& name)
      : copy_(uniqueScratch(path, name, "-check-")) {
    for (const char* suffix : {"-journal", "-wal", ""}) {
      const std::filesystem::path from = path.string() + suffix;
      std::error_code ec;
      if (*suffix != '\0' && !std::filesystem::exists(from, ec)) continue;
      std::filesystem::copy_file(from, copy_.string() + suffix,
                                 std::filesystem::copy_options::overwrite_existing, ec);
      if (ec) {
        removeScratch(copy_);
        throw StoreError(StoreError::Kind::io,
                         "Box \"" + name + "\" could not be checked: " + ec.message());
      }
    }
  }
  ~CheckCopy() { removeScratch(copy_); }
  CheckCopy(const CheckCopy&) = delete;
  CheckCopy& operator=(const CheckCopy&) = delete;
  const std::filesystem::path& path() const { return copy_; }

 private:
  std::filesystem::path copy_;
};

// Starts a read transaction on a connection that can only read: SQLITE_OK, or the error, with
// SQLITE_READONLY_ROLLBACK for a hot journal, which only a connection that can write rolls back.
int beginRead(sqlite3* db) {
  sqlite3_extended_result_codes(db, 1);
  const int rc =
      sqlite3_exec(db, "BEGIN; SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
  sqlite3_extended_result_codes(db, 0);
  return rc;
}

// Runs `check` on the box file and its logs as they are, writing neither. It reads through a
// connection that can only read, in one read transaction: SQLite's own locks give it one state
// of the file and its log whatever other processes do meanwhile, and it leaves the log where a
// connection that can write would fold it into the file and delete it. Only a hot journal (a
// write that never finished, beside a file no process holds) cannot be read so, as reading means
// rolling it back: then a copy is checked, taken while the file and its logs stayed unchanged.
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
        if ((rc & 0xff) == SQLITE_CORRUPT || (rc & 0xff) == SQLITE_NOTADB) throwDamaged(name);
        throw StoreError(StoreError::Kind::io,
                         "Box \"" + name + "\" could not be read: " + sqlite3_errmsg(db.get()));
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
                   "Box \"" + name + "\" kept changing while it was checked; try again.");
}

}  // namespace

std::unique_ptr<BoxFile> BoxFile::open(const std::filesystem::path& path, const std::string& name,
                                       std::optional<BoxCipher> cipher) {
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) {
    createBoxFile(path, name, cipher);
  } else if (hasLog(path)) {
    // SQLite folds a log into the file as it opens it and deletes the log as it closes it, even
    // when the box then fails to open. So a box with a log is first read in full as it is: a box
    // that is damaged, or not this key's, keeps every byte of its file and its logs.
    checkAsItIs(path, name, [&](sqlite3* db) {
      checkBox(db, name, cipher);
      (void)readContents(db, name, cipher);
    });
  }
  auto db = openDatabase(path, name, 0);
  // Read-only checks first: nothing is written to a file that is not ours to open.
  checkBox(db.get(), name, cipher);
  // The switch to WAL writes the file's header: it waits for the first write, so a box whose
  // records then fail to load is left exactly as it was.
  exec(db.get(), "PRAGMA synchronous=FULL");
  return std::unique_ptr<BoxFile>(new BoxFile(db.release(), name, std::move(cipher)));
}

bool BoxFile::sealInPlace(const std::filesystem::path& path, const std::string& name,
                          const BoxCipher& cipher) {
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) return false;
  // As for opening: a damaged box with a log keeps the log and every byte of its file.
  if (hasLog(path)) checkAsItIs(path, name, [&](sqlite3* db) { (void)readMeta(db, name); });
  auto db = openDatabase(path, name, 0);
  if (readMeta(db.get(), name).encrypted) return false;
  // Freed pages are zeroed and the file rebuilt, so no plain record stays behind on disk.
  exec(db.get(), "PRAGMA secure_delete=ON");
  exec(db.get(), "PRAGMA synchronous=FULL");
  {
    Transaction tx(db.get());
    std::vector<std::pair<std::vector<std::uint8_t>, std::vector<std::uint8_t>>> rows;
    {
      Statement st(db.get(), "SELECT key, payload FROM records");
      while (st.step()) rows.emplace_back(st.blob(0), st.blob(1));
    }
    for (const auto& [key, payload] : rows) {
      Statement st(db.get(), "UPDATE records SET payload = ?2 WHERE key = ?1");
      st.bindBlob(1, key);
      st.bindBlob(2, cipher.seal(payload, recordAad(name, key)));
      st.step();
    }
    auto putMeta = [&](const char* metaName, const std::vector<std::uint8_t>& value) {
      Statement st(db.get(), "INSERT OR REPLACE INTO meta(name, value) VALUES(?1, ?2)");
      st.bindText(1, metaName);
      st.bindBlob(2, value);
      st.step();
    };
    putMeta("cipher", bytesOf(kCipherGcm));
    putMeta("check", cipher.seal(bytesOf(kKeyCheckText), labelledAad(name, kCheckLabel)));
    putMeta("check2", cipher.seal(bytesOf(kKeyCheckText), labelledAad(name, kSecondCheckLabel)));
    tx.commit();
  }
  exec(db.get(), "VACUUM");
  exec(db.get(), "PRAGMA wal_checkpoint(TRUNCATE)");
  return true;
}

namespace {

// The rows BoxFile::salvage takes, read through `db`.
std::vector<BoxFile::StoredRow> salvageRows(sqlite3* db, const std::string& name,
                                            const std::optional<BoxCipher>& cipher) {
  using StoredRow = BoxFile::StoredRow;
  Meta meta;
  try {
    // Only read: a schema of another shape cannot change what is read from it.
    meta = readMeta(db, name, Schema::tablesOnly);
  } catch (const StoreError&) {
    throwDamaged(name);
  }
  if (meta.encrypted != cipher.has_value()) {
    throw StoreError(StoreError::Kind::undecryptable, "Box \"" + name + "\" needs another key.");
  }
  if (cipher && !opensCheck(*cipher, meta.check, labelledAad(name, kCheckLabel)) &&
      !keyProven(db, name, *cipher, meta)) {
    throw StoreError(StoreError::Kind::undecryptable,
                     "Box \"" + name + "\" cannot be decrypted with the given key.");
  }
  // Each row with whether its key is a blob, as the store writes keys.
  std::vector<std::pair<StoredRow, bool>> found;
  const auto blobOf = [](sqlite3_stmt* st, int column) {
    const auto* data = static_cast<const std::uint8_t*>(sqlite3_column_blob(st, column));
    const int size = sqlite3_column_bytes(st, column);
    return data == nullptr ? std::vector<std::uint8_t>{}
                           : std::vector<std::uint8_t>(data, data + size);
  };
  // Rows whose key is a key and whose payload opens with the cipher.
  const auto take = [&](sqlite3_stmt* st, int keyColumn) {
    // Asked before the bytes are: reading them may convert the value.
    const bool blobKey = sqlite3_column_type(st, keyColumn) == SQLITE_BLOB;
    StoredRow row{blobOf(st, keyColumn), blobOf(st, keyColumn + 1)};
    try {
      (void)Key::decode(row.first);
    } catch (const std::exception&) {
      return;
    }
    if (cipher && !cipher->open(row.second, recordAad(name, row.first))) return;
    found.emplace_back(std::move(row), blobKey);
  };
  // A key of another kind beside the same key as a blob is not carried: the store's writes went
  // to the blob.
  const auto carried = [&found] {
    std::set<std::vector<std::uint8_t>, EncodedKeyLess> blobKeys;
    for (const auto& [row, blobKey] : found) {
      if (blobKey) blobKeys.insert(row.first);
    }
    std::vector<StoredRow> rows;
    for (auto& [row, blobKey] : found) {
      if (blobKey || blobKeys.count(row.first) == 0) rows.push_back(std::move(row));
    }
    return rows;
  };
  sqlite3_stmt* raw_st = nullptr;
  if (sqlite3_prepare_v2(db,
                         "SELECT rowid, key, payload FROM records WHERE rowid > ?1 ORDER BY rowid",
                         -1, &raw_st, nullptr) != SQLITE_OK) {
    // A records table without row ids (not of the store's making): one pass, as far as it reads.
    sqlite3_stmt* plain = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT key, payload FROM records", -1, &plain, nullptr) ==
        SQLITE_OK) {
      while (sqlite3_step(plain) == SQLITE_ROW) take(plain, 0);
    }
    sqlite3_finalize(plain);
    return carried();
  }
  std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> st(raw_st, &sqlite3_finalize);
  // Past a page that cannot be read one row id at a time; a bound ends a run of failures that
  // no readable row follows.
  constexpr int kMaxSkips = 200000;
  std::int64_t after = std::numeric_limits<std::int64_t>::min();
  for (int skips = 0; skips < kMaxSkips;) {
    sqlite3_reset(st.get());
    sqlite3_bind_int64(st.get(), 1, after);
    int step = SQLITE_ROW;
    while ((step = sqlite3_step(st.get())) == SQLITE_ROW) {
      after = sqlite3_column_int64(st.get(), 0);
      skips = 0;
      take(st.get(), 1);
    }
    if (step == SQLITE_DONE || after == std::numeric_limits<std::int64_t>::max()) break;
    ++after;
    ++skips;
  }
  return carried();
}

}  // namespace

std::vector<BoxFile::StoredRow> BoxFile::salvage(const std::filesystem::path& path,
                                                 const std::string& name,
                                                 const std::optional<BoxCipher>& cipher) {
  // Opening an empty file deletes the log beside it, even read-only; and it holds nothing.
  std::error_code ec;
  if (std::filesystem::file_size(path, ec) == 0 && !ec) throwDamaged(name);
  const auto db = openReadOnly(path, name);
  if (beginRead(db.get()) == SQLITE_READONLY_ROLLBACK) {
    // A hot journal: the records are read from a copy that takes it back, as opening would.
    const CheckCopy copy(path, name);
    return salvageRows(openDatabase(copy.path(), name, 0).get(), name, cipher);
  }
  return salvageRows(db.get(), name, cipher);
}

void BoxFile::putStored(const std::vector<StoredRow>& rows) {
  prepareForWrites();
  Transaction tx(db_);
  for (const auto& [key, payload] : rows) {
    Statement st(db_, "INSERT OR REPLACE INTO records(key, payload) VALUES(?1, ?2)");
    st.bindBlob(1, key);
    st.bindBlob(2, payload);
    st.step();
  }
  tx.commit();
}

BoxFile::Contents BoxFile::readAll() {
  return readContents(db_, name_, cipher_);
}

void BoxFile::prepareForWrites() {
  if (walMode_) return;
  exec(db_, "PRAGMA journal_mode=WAL");
  walMode_ = true;
}

void BoxFile::put(const Key& key, const std::vector<std::uint8_t>& plaintext) {
  const std::vector<std::uint8_t> encodedKey = key.encoded();
  const std::vector<std::uint8_t> payload =
      cipher_ ? cipher_->seal(plaintext, associatedData(encodedKey)) : plaintext;
  prepareForWrites();
  Transaction tx(db_);
  Statement st(db_, "INSERT OR REPLACE INTO records(key, payload) VALUES(?1, ?2)");
  st.bindBlob(1, encodedKey);
  st.bindBlob(2, payload);
  st.step();
  tx.commit();
}

void BoxFile::remove(const Key& key) {
  prepareForWrites();
  Transaction tx(db_);
  Statement st(db_, "DELETE FROM records WHERE key = ?1");
  st.bindBlob(1, key.encoded());
  st.step();
  tx.commit();
}

}  // namespace object_store
