#include "object_store/box_layout.h"

#include "object_store/key.h"
#include "object_store/sqlite_access.h"
#include "object_store/store_error.h"

namespace object_store {

std::vector<std::uint8_t> bytesOf(const std::string& text) {
  return std::vector<std::uint8_t>(text.begin(), text.end());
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

bool opensCheck(const BoxCipher& cipher, const std::optional<std::vector<std::uint8_t>>& sealed,
                const std::vector<std::uint8_t>& aad) {
  if (!sealed) return false;
  const auto opened = cipher.open(*sealed, aad);
  return opened && *opened == bytesOf(kKeyCheckText);
}

void throwDamaged(const std::string& name) {
  throw StoreError(StoreError::Kind::damaged,
                   "Box \"" + name + "\" is damaged and cannot be read.");
}

namespace {

std::optional<std::vector<std::uint8_t>> metaValue(sqlite3* db, const char* name) {
  Statement st(db, "SELECT value FROM meta WHERE name = ?1");
  st.bindText(1, name);
  if (!st.step()) return std::nullopt;
  return st.blob(0);
}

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

}  // namespace

Meta readMeta(sqlite3* db, const std::string& name, Schema schema) {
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
  } catch (const StoreError& e) {
    // A disk that fails while the layout is read says nothing about the layout.
    if (e.kind() == StoreError::Kind::io) throw;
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

bool keyProven(sqlite3* db, const std::string& name, const BoxCipher& cipher, const Meta& meta) {
  if (opensCheck(cipher, meta.check2, labelledAad(name, kSecondCheckLabel))) return true;
  try {
    Statement st(db, "SELECT key, payload FROM records");
    while (st.step()) {
      if (cipher.open(st.blob(1), recordAad(name, st.blob(0)))) return true;
    }
  } catch (const StoreError& e) {
    if (e.kind() == StoreError::Kind::io) throw;
  }
  return false;
}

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

}  // namespace object_store
