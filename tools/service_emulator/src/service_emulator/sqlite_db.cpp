#include "service_emulator/sqlite_db.h"

#include <stdexcept>

namespace service_emulator {
namespace {

[[noreturn]] void fail(sqlite3* db, const char* what) {
  throw std::runtime_error(std::string(what) + ": " + sqlite3_errmsg(db));
}

}  // namespace

SqliteDb::SqliteDb(const std::string& path) {
  const std::string target = path.empty() ? ":memory:" : path;
  if (sqlite3_open_v2(target.c_str(), &_db,
                      SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                      nullptr) != SQLITE_OK) {
    const std::string message = _db ? sqlite3_errmsg(_db) : "out of memory";
    sqlite3_close(_db);
    throw std::runtime_error("cannot open state database: " + message);
  }
  sqlite3_busy_timeout(_db, 5000);
  exec("PRAGMA foreign_keys = ON");
  if (!path.empty()) {
    exec("PRAGMA journal_mode = WAL");
  }
}

SqliteDb::~SqliteDb() {
  sqlite3_close(_db);
}

void SqliteDb::exec(const char* sql) {
  char* error = nullptr;
  if (sqlite3_exec(_db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
    std::string message = error ? error : "unknown error";
    sqlite3_free(error);
    throw std::runtime_error("SQL failed: " + message);
  }
}

SqliteStatement SqliteDb::prepare(const char* sql) {
  return SqliteStatement(_db, sql);
}

std::int64_t SqliteDb::changes() const {
  return sqlite3_changes(_db);
}

SqliteStatement::SqliteStatement(sqlite3* db, const char* sql) : _db(db) {
  if (sqlite3_prepare_v2(db, sql, -1, &_stmt, nullptr) != SQLITE_OK) {
    fail(db, "SQL prepare failed");
  }
}

SqliteStatement::~SqliteStatement() {
  sqlite3_finalize(_stmt);
}

SqliteStatement::SqliteStatement(SqliteStatement&& other) noexcept
    : _db(other._db), _stmt(other._stmt) {
  other._stmt = nullptr;
}

SqliteStatement& SqliteStatement::bind(int index, std::string_view text) {
  if (sqlite3_bind_text(_stmt, index, text.data(), static_cast<int>(text.size()),
                        SQLITE_TRANSIENT) != SQLITE_OK) {
    fail(_db, "SQL bind failed");
  }
  return *this;
}

SqliteStatement& SqliteStatement::bind(int index, std::int64_t value) {
  if (sqlite3_bind_int64(_stmt, index, value) != SQLITE_OK) {
    fail(_db, "SQL bind failed");
  }
  return *this;
}

SqliteStatement& SqliteStatement::bindBlob(int index, std::string_view bytes) {
  if (sqlite3_bind_blob(_stmt, index, bytes.data(), static_cast<int>(bytes.size()),
                        SQLITE_TRANSIENT) != SQLITE_OK) {
    fail(_db, "SQL bind failed");
  }
  return *this;
}

SqliteStatement& SqliteStatement::bindNull(int index) {
  if (sqlite3_bind_null(_stmt, index) != SQLITE_OK) {
    fail(_db, "SQL bind failed");
  }
  return *this;
}

bool SqliteStatement::step() {
  const int rc = sqlite3_step(_stmt);
  if (rc == SQLITE_ROW) {
    return true;
  }
  if (rc == SQLITE_DONE) {
    return false;
  }
  fail(_db, "SQL step failed");
}

void SqliteStatement::run() {
  while (step()) {
  }
}

std::string SqliteStatement::text(int column) const {
  const auto* p = sqlite3_column_text(_stmt, column);
  return p ? std::string(reinterpret_cast<const char*>(p),
                         static_cast<std::size_t>(sqlite3_column_bytes(_stmt, column)))
           : std::string();
}

std::optional<std::string> SqliteStatement::optionalText(int column) const {
  if (sqlite3_column_type(_stmt, column) == SQLITE_NULL) {
    return std::nullopt;
  }
  return text(column);
}

std::int64_t SqliteStatement::integer(int column) const {
  return sqlite3_column_int64(_stmt, column);
}

std::string SqliteStatement::blob(int column) const {
  const auto* p = sqlite3_column_blob(_stmt, column);
  return p ? std::string(static_cast<const char*>(p),
                         static_cast<std::size_t>(sqlite3_column_bytes(_stmt, column)))
           : std::string();
}

}  // namespace service_emulator
