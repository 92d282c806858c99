// BoxFile::salvage: what a damaged box file still holds, read without changing it.
#include <sqlite3.h>

#include <limits>
#include <set>

#include "object_store/box_check.h"
#include "object_store/box_disk.h"
#include "object_store/box_file.h"
#include "object_store/box_layout.h"
#include "object_store/sqlite_access.h"
#include "object_store/store_error.h"

namespace object_store {

namespace {

// A file cut short (its header counts more pages than it holds) is refused as a whole by SQLite,
// although its first pages, the layout and most records, can still be read. Allowed so on a
// connection that only salvages, the pages past the end fail one by one instead, costing only
// their own rows.
void readPastTheEnd(sqlite3* db) {
  sqlite3_db_config(db, SQLITE_DBCONFIG_WRITABLE_SCHEMA, 1, nullptr);
}

// The rows BoxFile::salvage takes, read through `db`.
std::vector<BoxFile::StoredRow> salvageRows(sqlite3* db, const std::string& name,
                                            const std::optional<BoxCipher>& cipher) {
  using StoredRow = BoxFile::StoredRow;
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
  refuseLinks(path, name);
  settleLeftovers(path, name);
  const auto db = openReadOnly(path, name);
  readPastTheEnd(db.get());
  const int rc = beginRead(db.get());
  if (rc == SQLITE_READONLY_ROLLBACK) {
    // A hot journal: the records are read from a copy that takes it back, as opening would.
    const CheckCopy copy(path, name);
    const auto copyDb = openDatabase(copy.path(), name, 0);
    readPastTheEnd(copyDb.get());
    return salvageRows(copyDb.get(), name, cipher);
  }
  if (rc != SQLITE_OK) throwSqliteFailure(db.get(), rc, "Box \"" + name + "\" could not be read");
  return salvageRows(db.get(), name, cipher);
}

}  // namespace object_store
