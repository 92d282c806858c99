#include "object_store/box_file.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <limits>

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
  const int rc = sqlite3_open_v2(
      path.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX | extraFlags, nullptr);
  std::unique_ptr<sqlite3, DbCloser> db(raw);
  if (rc != SQLITE_OK) {
    throw StoreError(StoreError::Kind::io, "Box \"" + name + "\" could not be opened: " +
                                               (raw ? sqlite3_errmsg(raw) : "out of memory"));
  }
  sqlite3_busy_timeout(db.get(), 5000);
  sqlite3_extended_result_codes(db.get(), 0);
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

// A new box is built complete in a scratch file beside it and only then moved under its own
// name, so a file under a box's name always held a box: one without tables is damage (a
// truncated or emptied file), never an unfinished creation.
void createBoxFile(const std::filesystem::path& path, const std::string& name,
                   const std::optional<BoxCipher>& cipher) {
  const std::filesystem::path scratch = path.string() + "-new";
  removeScratch(scratch);
  {
    auto db = openDatabase(scratch, name, SQLITE_OPEN_CREATE);
    exec(db.get(), "PRAGMA synchronous=FULL");
    Transaction tx(db.get());
    exec(db.get(), "CREATE TABLE meta(name TEXT PRIMARY KEY, value BLOB NOT NULL)");
    exec(db.get(), "CREATE TABLE records(key BLOB PRIMARY KEY, payload BLOB NOT NULL)");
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
  }
  setAsideOrphanedSideFiles(path, name);
  const int error = renameNoReplace(scratch, path);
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

// Reads and checks the meta table; writes nothing.
Meta readMeta(sqlite3* db, const std::string& name) {
  std::optional<std::vector<std::uint8_t>> format, storedName, cipherName;
  Meta meta;
  try {
    // Both tables, the records with their columns: a file missing either is damaged, whatever
    // else it holds.
    Statement tables(db,
                     "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name IN "
                     "('meta', 'records')");
    if (!tables.step() || tables.integer(0) != 2) throwDamaged(name);
    Statement records(db, "SELECT key, payload FROM records LIMIT 0");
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

std::unique_ptr<BoxFile> BoxFile::open(const std::filesystem::path& path, const std::string& name,
                                       std::optional<BoxCipher> cipher) {
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) createBoxFile(path, name, cipher);
  auto db = openDatabase(path, name, 0);
  // Read-only checks first: nothing is written to a file that is not ours to open.
  const Meta meta = readMeta(db.get(), name);
  if (meta.encrypted != cipher.has_value()) {
    throw StoreError(StoreError::Kind::undecryptable,
                     meta.encrypted ? "Box \"" + name + "\" is encrypted and needs its key."
                                    : "Box \"" + name + "\" is not encrypted.");
  }
  if (meta.encrypted && !opensCheck(*cipher, meta.check, labelledAad(name, kCheckLabel))) {
    // A check that is missing, or that this key provably belongs to, is damage, not a wrong key.
    if (!meta.check || keyProven(db.get(), name, *cipher, meta)) {
      throw StoreError(StoreError::Kind::damaged,
                       "Box \"" + name + "\" has a damaged key check and cannot be read.");
    }
    throw StoreError(StoreError::Kind::undecryptable,
                     "Box \"" + name + "\" cannot be decrypted with the given key.");
  }
  // The switch to WAL writes the file's header: it waits for the first write, so a box whose
  // records then fail to load is left exactly as it was.
  exec(db.get(), "PRAGMA synchronous=FULL");
  return std::unique_ptr<BoxFile>(new BoxFile(db.release(), name, std::move(cipher)));
}

bool BoxFile::sealInPlace(const std::filesystem::path& path, const std::string& name,
                          const BoxCipher& cipher) {
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) return false;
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

std::vector<BoxFile::StoredRow> BoxFile::salvage(const std::filesystem::path& path,
                                                 const std::string& name,
                                                 const std::optional<BoxCipher>& cipher) {
  sqlite3* raw = nullptr;
  const int rc =
      sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READONLY | SQLITE_OPEN_FULLMUTEX, nullptr);
  std::unique_ptr<sqlite3, DbCloser> db(raw);
  if (rc != SQLITE_OK) {
    throw StoreError(StoreError::Kind::io, "Box \"" + name + "\" could not be opened: " +
                                               (raw ? sqlite3_errmsg(raw) : "out of memory"));
  }
  sqlite3_extended_result_codes(db.get(), 0);
  Meta meta;
  try {
    meta = readMeta(db.get(), name);
  } catch (const StoreError&) {
    throwDamaged(name);
  }
  if (meta.encrypted != cipher.has_value()) {
    throw StoreError(StoreError::Kind::undecryptable, "Box \"" + name + "\" needs another key.");
  }
  if (cipher && !opensCheck(*cipher, meta.check, labelledAad(name, kCheckLabel)) &&
      !keyProven(db.get(), name, *cipher, meta)) {
    throw StoreError(StoreError::Kind::undecryptable,
                     "Box \"" + name + "\" cannot be decrypted with the given key.");
  }
  std::vector<StoredRow> rows;
  sqlite3_stmt* raw_st = nullptr;
  if (sqlite3_prepare_v2(db.get(),
                         "SELECT rowid, key, payload FROM records WHERE rowid > ?1 ORDER BY rowid",
                         -1, &raw_st, nullptr) != SQLITE_OK) {
    return rows;
  }
  std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> st(raw_st, &sqlite3_finalize);
  const auto blobOf = [&st](int column) {
    const auto* data = static_cast<const std::uint8_t*>(sqlite3_column_blob(st.get(), column));
    const int size = sqlite3_column_bytes(st.get(), column);
    return data == nullptr ? std::vector<std::uint8_t>{}
                           : std::vector<std::uint8_t>(data, data + size);
  };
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
      StoredRow row{blobOf(1), blobOf(2)};
      try {
        (void)Key::decode(row.first);
      } catch (const std::exception&) {
        continue;
      }
      if (cipher && !cipher->open(row.second, recordAad(name, row.first))) continue;
      rows.push_back(std::move(row));
    }
    if (step == SQLITE_DONE || after == std::numeric_limits<std::int64_t>::max()) break;
    ++after;
    ++skips;
  }
  return rows;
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
  Contents out;
  // Blob comparison is byte order, which is the key order by construction of the encoding.
  Statement st(db_, "SELECT key, payload FROM records ORDER BY key");
  while (st.step()) {
    std::vector<std::uint8_t> encodedKey = st.blob(0);
    std::optional<Key> key;
    try {
      key = Key::decode(encodedKey);
    } catch (const std::exception&) {
    }
    std::vector<std::uint8_t> payload = st.blob(1);
    if (key && cipher_) {
      auto plain = cipher_->open(payload, associatedData(encodedKey));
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
