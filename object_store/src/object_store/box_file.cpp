#include "object_store/box_file.h"

#include <sqlite3.h>

#include "object_store/store_error.h"

namespace object_store {

namespace {

constexpr const char* kFormat = "qvbox-1";
constexpr const char* kCipherNone = "none";
constexpr const char* kCipherGcm = "aes-256-gcm";
// Sealed at creation with the box key; opening it proves the key before any record is read.
constexpr const char* kKeyCheckText = "object-store key check";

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

}  // namespace

BoxFile::BoxFile(sqlite3* db, std::string name, std::optional<BoxCipher> cipher)
    : db_(db), name_(std::move(name)), cipher_(std::move(cipher)) {}

BoxFile::~BoxFile() {
  sqlite3_close_v2(db_);
}

std::vector<std::uint8_t> BoxFile::associatedData(
    const std::vector<std::uint8_t>& encodedKey) const {
  std::vector<std::uint8_t> aad = bytesOf(name_);
  aad.push_back(0x00);
  aad.insert(aad.end(), encodedKey.begin(), encodedKey.end());
  return aad;
}

std::unique_ptr<BoxFile> BoxFile::open(const std::filesystem::path& path, const std::string& name,
                                       std::optional<BoxCipher> cipher) {
  std::error_code ec;
  const bool exists = std::filesystem::exists(path, ec);
  sqlite3* raw = nullptr;
  const int flags =
      SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX | (exists ? 0 : SQLITE_OPEN_CREATE);
  const int rc = sqlite3_open_v2(path.c_str(), &raw, flags, nullptr);
  std::unique_ptr<sqlite3, DbCloser> db(raw);
  if (rc != SQLITE_OK) {
    throw StoreError(StoreError::Kind::io, "Box \"" + name + "\" could not be opened: " +
                                               (raw ? sqlite3_errmsg(raw) : "out of memory"));
  }
  sqlite3_busy_timeout(db.get(), 5000);
  sqlite3_extended_result_codes(db.get(), 0);

  std::vector<std::uint8_t> checkAad = bytesOf(name);
  checkAad.push_back(0x00);
  const std::string checkLabel = "key-check";
  checkAad.insert(checkAad.end(), checkLabel.begin(), checkLabel.end());

  bool fresh = !exists;
  if (exists) {
    // A file whose creation never committed holds no tables and no records: finish creating it.
    try {
      Statement st(db.get(), "SELECT count(*) FROM sqlite_master");
      fresh = st.step() && st.integer(0) == 0;
    } catch (const StoreError&) {
      throw StoreError(StoreError::Kind::damaged,
                       "Box \"" + name + "\" is damaged and cannot be read.");
    }
  }
  if (!fresh) {
    // Read-only checks first: nothing is written to a file that is not ours to open.
    std::optional<std::vector<std::uint8_t>> format, storedName, cipherName, check;
    try {
      format = metaValue(db.get(), "format");
      storedName = metaValue(db.get(), "box");
      cipherName = metaValue(db.get(), "cipher");
      check = metaValue(db.get(), "check");
    } catch (const StoreError&) {
      throw StoreError(StoreError::Kind::damaged,
                       "Box \"" + name + "\" is damaged and cannot be read.");
    }
    if (!format || *format != bytesOf(kFormat) || !storedName || *storedName != bytesOf(name) ||
        !cipherName) {
      throw StoreError(StoreError::Kind::damaged,
                       "Box \"" + name + "\" is damaged and cannot be read.");
    }
    const bool fileEncrypted = *cipherName == bytesOf(kCipherGcm);
    if (!fileEncrypted && *cipherName != bytesOf(kCipherNone)) {
      throw StoreError(StoreError::Kind::damaged,
                       "Box \"" + name + "\" is damaged and cannot be read.");
    }
    if (fileEncrypted != cipher.has_value()) {
      throw StoreError(StoreError::Kind::undecryptable,
                       fileEncrypted ? "Box \"" + name + "\" is encrypted and needs its key."
                                     : "Box \"" + name + "\" is not encrypted.");
    }
    if (fileEncrypted) {
      const auto opened = check ? cipher->open(*check, checkAad) : std::nullopt;
      if (!opened || *opened != bytesOf(kKeyCheckText)) {
        throw StoreError(StoreError::Kind::undecryptable,
                         "Box \"" + name + "\" cannot be decrypted with the given key.");
      }
    }
    exec(db.get(), "PRAGMA journal_mode=WAL");
    exec(db.get(), "PRAGMA synchronous=FULL");
  } else {
    exec(db.get(), "PRAGMA journal_mode=WAL");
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
    if (cipher) putMeta("check", cipher->seal(bytesOf(kKeyCheckText), checkAad));
    tx.commit();
  }
  return std::unique_ptr<BoxFile>(new BoxFile(db.release(), name, std::move(cipher)));
}

std::vector<std::pair<Key, std::vector<std::uint8_t>>> BoxFile::readAll() {
  std::vector<std::pair<Key, std::vector<std::uint8_t>>> out;
  // Blob comparison is byte order, which is the key order by construction of the encoding.
  Statement st(db_, "SELECT key, payload FROM records ORDER BY key");
  while (st.step()) {
    const std::vector<std::uint8_t> encodedKey = st.blob(0);
    Key key = [&] {
      try {
        return Key::decode(encodedKey);
      } catch (const std::exception&) {
        throw StoreError(StoreError::Kind::damaged,
                         "Box \"" + name_ + "\" holds a record with an invalid key.");
      }
    }();
    std::vector<std::uint8_t> payload = st.blob(1);
    if (cipher_) {
      auto plain = cipher_->open(payload, associatedData(encodedKey));
      if (!plain) {
        throw StoreError(StoreError::Kind::damaged,
                         "Box \"" + name_ + "\" holds a record that fails its integrity check.");
      }
      payload = std::move(*plain);
    }
    out.emplace_back(std::move(key), std::move(payload));
  }
  return out;
}

void BoxFile::put(const Key& key, const std::vector<std::uint8_t>& plaintext) {
  const std::vector<std::uint8_t> encodedKey = key.encoded();
  const std::vector<std::uint8_t> payload =
      cipher_ ? cipher_->seal(plaintext, associatedData(encodedKey)) : plaintext;
  Transaction tx(db_);
  Statement st(db_, "INSERT OR REPLACE INTO records(key, payload) VALUES(?1, ?2)");
  st.bindBlob(1, encodedKey);
  st.bindBlob(2, payload);
  st.step();
  tx.commit();
}

void BoxFile::remove(const Key& key) {
  Transaction tx(db_);
  Statement st(db_, "DELETE FROM records WHERE key = ?1");
  st.bindBlob(1, key.encoded());
  st.step();
  tx.commit();
}

}  // namespace object_store
