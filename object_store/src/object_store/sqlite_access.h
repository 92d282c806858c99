// SQLite as the box file uses it: statements, transactions and connections, and the one rule
// that tells a damaged file from a failing disk.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "object_store/store_error.h"

struct sqlite3;
struct sqlite3_stmt;

namespace object_store {

// A file that is not a database, one whose pages contradict each other, or one without the
// tables and columns the store's fixed statements name is damaged; every other failure is the
// disk's (io, with its cause read from the system's error number).
[[noreturn]] void throwSqliteFailure(sqlite3* db, int rc, const std::string& what);
// An io failure of a file operation that set errno `error`.
StoreError ioFailure(int error, const std::string& what);
// The cause of a failure whose system error number is `error` (0: none known).
StoreError::IoCause ioCauseOf(int error);

class Statement {
 public:
  Statement(sqlite3* db, const char* sql);
  ~Statement();
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  void bindText(int index, const std::string& text);
  void bindBlob(int index, const std::vector<std::uint8_t>& blob);
  // True while a row is available.
  bool step();
  // Ready to step again with new bindings.
  void reset();
  std::vector<std::uint8_t> blob(int column) const;
  std::int64_t integer(int column) const;
  bool isNull(int column) const;
  std::string text(int column) const;

 private:
  sqlite3* db_;
  sqlite3_stmt* stmt_ = nullptr;
};

void exec(sqlite3* db, const char* sql);

// BEGIN IMMEDIATE: the write lock is taken before anything is read, so what the transaction
// reads is what it writes over. Rolls back unless committed, so a failed write leaves the file
// as it was.
class Transaction {
 public:
  explicit Transaction(sqlite3* db);
  ~Transaction();
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;
  void commit();

 private:
  sqlite3* db_;
  bool done_ = false;
};

struct DbCloser {
  void operator()(sqlite3* db) const;
};
using Connection = std::unique_ptr<sqlite3, DbCloser>;

// Opens the file for reading and writing (SQLITE_OPEN_READONLY in extraFlags: reading only),
// never through a symbolic link; SQLite waits up to 5 s for another process's lock. `vfs`: the
// name of a registered file layer, none for the default.
Connection openDatabase(const std::filesystem::path& path, const std::string& name, int extraFlags,
                        const char* vfs = nullptr);
// A connection that can only read: it never rolls a journal back into the file, and it neither
// checkpoints nor deletes a write-ahead log when it closes.
Connection openReadOnly(const std::filesystem::path& path, const std::string& name,
                        const char* vfs = nullptr);

}  // namespace object_store
