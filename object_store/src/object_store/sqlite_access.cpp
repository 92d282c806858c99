/*
 * Wraps SQLite connections, statements and transactions in objects that release them, and turns
 * failed calls into StoreError. openDatabase yields the owning Connection; Statement and
 * Transaction only borrow its raw pointer, so it has to outlive them. Failures to open, prepare,
 * step or execute end in throwSqliteFailure, which settles the kind from the result code and
 * narrows an io cause step by step: system error number, result code, files of other users, then
 * the folder.
 */
#include "object_store/sqlite_access.h"

#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace object_store {

namespace {
// How long a statement waits for another process's lock before it fails as busy.
constexpr int kBusyWaitMs = 5000;
// SQLite does not keep the system's error of every step (opening the shared-memory file of a
// box in WAL mode, say): the folder of the file tells then.
StoreError::IoCause folderCause(sqlite3* db) {
  const char* file = db != nullptr ? sqlite3_db_filename(db, "main") : nullptr;
  // A database in memory or in a temporary file has no name here, so there is no folder to ask
  // about.
  if (file == nullptr || *file == '\0') return StoreError::IoCause::other;
  const std::string folder = std::filesystem::path(file).parent_path().string();
  struct statvfs disk {};
  if (::statvfs(folder.c_str(), &disk) != 0) return StoreError::IoCause::other;
  if ((disk.f_flag & ST_RDONLY) != 0 || ::access(folder.c_str(), W_OK) != 0) {
    return StoreError::IoCause::readOnly;
  }
  // f_bavail leaves out blocks reserved for the superuser, so a disk with only those left counts
  // as full.
  if (disk.f_bavail == 0) return StoreError::IoCause::noRoom;
  return StoreError::IoCause::other;
}

// The box file or a file beside it that belongs to another user and cannot be written by this
// one (as after a run as the administrator): empty when there is none.
std::string othersFileAt(const std::filesystem::path& file) {
  const std::string folder = file.parent_path().string();
  // When the folder itself cannot be written, no single file is to blame, and the caller keeps or
  // finds the folder's cause.
  if (::access(folder.c_str(), W_OK) != 0) return {};
  for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
    const std::string path = file.string() + suffix;
    struct stat status {};
    // A file that does not exist fails lstat and is passed over; so is a write-protected file of
    // this user.
    if (::lstat(path.c_str(), &status) == 0 && status.st_uid != ::geteuid() &&
        ::access(path.c_str(), W_OK) != 0) {
      return std::filesystem::path(path).filename().string();
    }
  }
  return {};
}

std::string othersFile(sqlite3* db) {
  const char* file = db != nullptr ? sqlite3_db_filename(db, "main") : nullptr;
  if (file == nullptr || *file == '\0') return {};
  return othersFileAt(file);
}

}  // namespace

StoreError::IoCause ioCauseOf(int error) {
  switch (error) {
    case ENOSPC:
    case EDQUOT:
      return StoreError::IoCause::noRoom;
    case EROFS:
    case EACCES:
    case EPERM:
      return StoreError::IoCause::readOnly;
    // Also taken for 0, which lets throwSqliteFailure go on looking for a cause on disk.
    default:
      return StoreError::IoCause::other;
  }
}

StoreError ioFailure(int error, const std::string& what) {
  return StoreError(StoreError::Kind::io, what + ": " + std::strerror(error), ioCauseOf(error));
}

void throwSqliteFailure(sqlite3* db, int rc, const std::string& what) {
  // The low byte is the primary code: SQLITE_IOERR_READ, 266, becomes 10, SQLITE_IOERR.
  const int code = rc & 0xff;
  // SQLite leaves the handle null only when it could not allocate one.
  const std::string message = what + ": " + (db != nullptr ? sqlite3_errmsg(db) : "out of memory");
  // The store's statements are fixed: one SQLite cannot run names a table or column the file
  // lacks.
  if (code == SQLITE_CORRUPT || code == SQLITE_NOTADB || code == SQLITE_ERROR) {
    throw StoreError(StoreError::Kind::damaged, message);
  }
  StoreError::IoCause cause = ioCauseOf(db != nullptr ? sqlite3_system_errno(db) : 0);
  // These result codes are more certain than the system's error number, so they overrule it.
  if (code == SQLITE_FULL) cause = StoreError::IoCause::noRoom;
  if (code == SQLITE_READONLY) cause = StoreError::IoCause::readOnly;
  if (code == SQLITE_BUSY || code == SQLITE_LOCKED) cause = StoreError::IoCause::busy;
  if (cause == StoreError::IoCause::readOnly || cause == StoreError::IoCause::other) {
    // A file of another user in a folder this one can write: that file is the cause.
    std::string file = othersFile(db);
    if (!file.empty()) {
      throw StoreError(StoreError::Kind::io, message, StoreError::IoCause::othersFile,
                       std::move(file));
    }
  }
  if (cause == StoreError::IoCause::other) cause = folderCause(db);
  throw StoreError(StoreError::Kind::io, message, cause);
}

Statement::Statement(sqlite3* db, const char* sql) : db_(db) {
  // If this fails, stmt_ stays null, so nothing leaks although a throwing constructor skips the
  // destructor.
  const int rc = sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr);
  if (rc != SQLITE_OK) throwSqliteFailure(db_, rc, "Box file prepare failed");
}

Statement::~Statement() {
  sqlite3_finalize(stmt_);
}

void Statement::bindText(int index, const std::string& text) {
  // SQLITE_TRANSIENT makes SQLite copy the bytes during the call, so the caller's string may be
  // gone before step. The explicit length keeps zero bytes inside the text.
  sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

void Statement::bindBlob(int index, const std::vector<std::uint8_t>& blob) {
  sqlite3_bind_blob(stmt_, index, blob.data(), static_cast<int>(blob.size()), SQLITE_TRANSIENT);
}

bool Statement::step() {
  const int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  throwSqliteFailure(db_, sqlite3_errcode(db_), "Box file step failed");
}

void Statement::reset() {
  // Bindings survive a reset: a parameter not bound again keeps its previous value.
  sqlite3_reset(stmt_);
}

std::vector<std::uint8_t> Statement::blob(int column) const {
  const auto* data = static_cast<const std::uint8_t*>(sqlite3_column_blob(stmt_, column));
  // Asked after sqlite3_column_blob, which may convert the value and so change its size.
  const int size = sqlite3_column_bytes(stmt_, column);
  // NULL and a zero-length blob both give a null pointer and read as empty; isNull tells them
  // apart.
  return data == nullptr ? std::vector<std::uint8_t>{}
                         : std::vector<std::uint8_t>(data, data + size);
}

std::int64_t Statement::integer(int column) const {
  return sqlite3_column_int64(stmt_, column);
}

bool Statement::isNull(int column) const {
  return sqlite3_column_type(stmt_, column) == SQLITE_NULL;
}

std::string Statement::text(int column) const {
  const auto bytes = blob(column);
  return std::string(bytes.begin(), bytes.end());
}

void exec(sqlite3* db, const char* sql) {
  char* error = nullptr;
  const int rc = sqlite3_exec(db, sql, nullptr, nullptr, &error);
  // The message can go at once, since throwSqliteFailure reads it from the connection again.
  sqlite3_free(error);
  if (rc != SQLITE_OK) throwSqliteFailure(db, sqlite3_errcode(db), "Box file operation failed");
}

Transaction::Transaction(sqlite3* db) : db_(db) {
  // If BEGIN fails, the constructor throws and the destructor never runs, so nothing is rolled
  // back that was not begun.
  exec(db_, "BEGIN IMMEDIATE");
}

Transaction::~Transaction() {
  // Calls SQLite directly because exec throws, which in a destructor would end the program. The
  // result is ignored: SQLite may have rolled back by itself after an error.
  if (!done_) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
}

void Transaction::commit() {
  exec(db_, "COMMIT");
  // Reached only after COMMIT succeeded; a commit that fails as busy is still rolled back by the
  // destructor.
  done_ = true;
}

void DbCloser::operator()(sqlite3* db) const {
  // With statements still unfinalized, close_v2 puts off the real close until the last of them is
  // finalized.
  sqlite3_close_v2(db);
}

Connection openDatabase(const std::filesystem::path& path, const std::string& name, int extraFlags,
                        const char* vfs) {
  sqlite3* raw = nullptr;
  // SQLite wants one access mode, so READWRITE is left out when extraFlags brings READONLY. Unless
  // extraFlags also holds SQLITE_OPEN_CREATE, a missing file is an error and is not created.
  const int mode = (extraFlags & SQLITE_OPEN_READONLY) != 0 ? 0 : SQLITE_OPEN_READWRITE;
  const int rc = sqlite3_open_v2(
      path.c_str(), &raw, mode | SQLITE_OPEN_FULLMUTEX | SQLITE_OPEN_NOFOLLOW | extraFlags, vfs);
  // Taken over before rc is checked, since a failed open usually still returns a handle that must
  // be closed; it also holds the error message used below.
  Connection db(raw);
  if (rc != SQLITE_OK) {
    const std::string what = "Box \"" + name + "\" could not be opened";
    // A file SQLite could not open is not named by the connection: asked here.
    const int code = rc & 0xff;
    if (code == SQLITE_CANTOPEN || code == SQLITE_READONLY || code == SQLITE_PERM) {
      std::string file = othersFileAt(path);
      if (!file.empty()) {
        throw StoreError(StoreError::Kind::io, what + ": " + sqlite3_errmsg(raw),
                         StoreError::IoCause::othersFile, std::move(file));
      }
    }
    throwSqliteFailure(raw, rc, what);
  }
  sqlite3_busy_timeout(db.get(), kBusyWaitMs);
  sqlite3_extended_result_codes(db.get(), 0);
  return db;
}

Connection openReadOnly(const std::filesystem::path& path, const std::string& name,
                        const char* vfs) {
  auto db = openDatabase(path, name, SQLITE_OPEN_READONLY, vfs);
  sqlite3_db_config(db.get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  return db;
}

}  // namespace object_store
