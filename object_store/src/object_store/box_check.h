// Reading a box file and its logs exactly as they are, writing neither, also while other
// processes hold and write them.
#pragma once

#include <filesystem>
#include <functional>
#include <string>

struct sqlite3;

namespace object_store {

// A copy of the box file and its logs under a scratch name of its own beside it, removed with
// its side files when done (and by the next open, were this process killed meanwhile).
class CheckCopy {
 public:
  CheckCopy(const std::filesystem::path& path, const std::string& name);
  ~CheckCopy();
  CheckCopy(const CheckCopy&) = delete;
  CheckCopy& operator=(const CheckCopy&) = delete;
  const std::filesystem::path& path() const { return copy_; }

 private:
  std::filesystem::path copy_;
};

// Starts a read transaction on a connection that can only read: SQLITE_OK, or the error, with
// SQLITE_READONLY_ROLLBACK for a hot journal, which only a connection that can write rolls back.
int beginRead(sqlite3* db);

// Runs `check` on the box file and its logs as they are, writing neither. It reads through a
// connection that can only read, in one read transaction: SQLite's own locks give it one state
// of the file and its log whatever other processes do meanwhile, and it leaves the log where a
// connection that can write would fold it into the file and delete it. Only a hot journal (a
// write that never finished, beside a file no process holds) cannot be read so, as reading means
// rolling it back: then a copy is checked, taken while the file and its logs stayed unchanged.
void checkAsItIs(const std::filesystem::path& path, const std::string& name,
                 const std::function<void(sqlite3*)>& check);

}  // namespace object_store
