#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace service_emulator {

class SqliteStatement;

// One SQLite connection; every statement binds its values (no text is spliced into SQL).
class SqliteDb {
 public:
  // An empty path opens a private in-memory database.
  explicit SqliteDb(const std::string& path);
  ~SqliteDb();
  SqliteDb(const SqliteDb&) = delete;
  SqliteDb& operator=(const SqliteDb&) = delete;

  void exec(const char* sql);
  SqliteStatement prepare(const char* sql);
  std::int64_t changes() const;

 private:
  friend class SqliteStatement;
  sqlite3* _db = nullptr;
};

class SqliteStatement {
 public:
  SqliteStatement(sqlite3* db, const char* sql);
  ~SqliteStatement();
  SqliteStatement(SqliteStatement&& other) noexcept;
  SqliteStatement(const SqliteStatement&) = delete;
  SqliteStatement& operator=(const SqliteStatement&) = delete;
  SqliteStatement& operator=(SqliteStatement&&) = delete;

  SqliteStatement& bind(int index, std::string_view text);
  SqliteStatement& bind(int index, const char* text) { return bind(index, std::string_view(text)); }
  SqliteStatement& bind(int index, const std::string& text) {
    return bind(index, std::string_view(text));
  }
  SqliteStatement& bind(int index, std::int64_t value);
  SqliteStatement& bind(int index, int value) { return bind(index, std::int64_t{value}); }
  SqliteStatement& bind(int index, bool value) { return bind(index, std::int64_t{value ? 1 : 0}); }
  SqliteStatement& bindBlob(int index, std::string_view bytes);
  SqliteStatement& bindNull(int index);

  // True while a row is available.
  bool step();
  void run();  // steps to completion

  std::string text(int column) const;
  std::optional<std::string> optionalText(int column) const;
  std::int64_t integer(int column) const;
  std::string blob(int column) const;

 private:
  sqlite3* _db;
  sqlite3_stmt* _stmt = nullptr;
};

}  // namespace service_emulator
