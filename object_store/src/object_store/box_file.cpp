#include "object_store/box_file.h"

#include <sqlite3.h>

#include <cerrno>
#include <cstring>

#include "object_store/box_check.h"
#include "object_store/box_disk.h"
#include "object_store/box_layout.h"
#include "object_store/sqlite_access.h"
#include "object_store/store_error.h"

namespace object_store {

namespace {

// Writes a complete box into the empty scratch file: its tables, its meta values and the rows,
// in one transaction.
void buildBox(const std::filesystem::path& scratch, const std::string& name,
              const std::optional<BoxCipher>& cipher, const std::vector<BoxFile::StoredRow>& rows) {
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
  for (const auto& [key, payload] : rows) {
    Statement st(db.get(), "INSERT OR REPLACE INTO records(key, payload) VALUES(?1, ?2)");
    st.bindBlob(1, key);
    st.bindBlob(2, payload);
    st.step();
  }
  tx.commit();
}

// A box built complete in a scratch file beside it; the scratch file is removed on failure.
std::filesystem::path builtScratch(const std::filesystem::path& path, const std::string& name,
                                   const std::optional<BoxCipher>& cipher,
                                   const std::vector<BoxFile::StoredRow>& rows) {
  const std::filesystem::path scratch = uniqueScratch(path, name, kNewScratchTag);
  try {
    buildBox(scratch, name, cipher, rows);
  } catch (...) {
    removeScratch(scratch);
    throw;
  }
  return scratch;
}

// A new box is built complete in a scratch file beside it and only then moved under its own
// name, so a file under a box's name always held a box: one without tables is damage (a
// truncated or emptied file), never an unfinished creation.
void createBoxFile(const std::filesystem::path& path, const std::string& name,
                   const std::optional<BoxCipher>& cipher) {
  const std::filesystem::path scratch = builtScratch(path, name, cipher, {});
  int error = 0;
  try {
    setAsideOrphanedSideFiles(path, name);
    error = renameNoReplace(scratch, path);
  } catch (...) {
    removeScratch(scratch);
    throw;
  }
  // EEXIST: another opener made it meanwhile, and that one is the box.
  removeScratch(scratch);
  if (error != 0 && error != EEXIST) {
    throw ioFailure(error, "Box \"" + name + "\" could not be created");
  }
  syncFolder(path.parent_path());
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
  refuseLinks(path, name);
  settleLeftovers(path, name);
  if (!boxFileExists(path)) {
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
  refuseLinks(path, name);
  // A check copy a killed process left of a plain box holds its records in the clear.
  settleLeftovers(path, name);
  if (!boxFileExists(path)) return false;
  // As for opening: a damaged box with a log keeps the log and every byte of its file.
  if (hasLog(path)) checkAsItIs(path, name, [&](sqlite3* db) { (void)readMeta(db, name); });
  auto db = openDatabase(path, name, 0);
  // Freed pages are zeroed and the file rebuilt, so no plain record stays behind on disk.
  // A sealed box never turns plain again, so a plain read settles that case without waiting for
  // the write lock a process writing the box holds; only a box that reads as plain is decided
  // again under the lock.
  if (readMeta(db.get(), name).encrypted) return false;
  exec(db.get(), "PRAGMA secure_delete=ON");
  exec(db.get(), "PRAGMA synchronous=FULL");
  {
    Transaction tx(db.get());
    // Read under the write lock: another process sealing the same box at the same moment has
    // either committed (the box is sealed: nothing to do) or not begun.
    if (readMeta(db.get(), name).encrypted) return false;
    std::vector<StoredRow> rows;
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

std::filesystem::path BoxFile::replace(const std::filesystem::path& path, const std::string& name,
                                       const std::optional<BoxCipher>& cipher,
                                       const std::vector<StoredRow>& rows) {
  refuseLinks(path, name);
  settleLeftovers(path, name);
  // The new box is complete before the old file moves: a disk that fails meanwhile leaves the
  // old file where it was.
  const std::filesystem::path scratch = builtScratch(path, name, cipher, rows);
  std::filesystem::path aside;
  std::filesystem::path recovered;
  try {
    aside = asideName(path);
    recovered = recoveredName(path, aside);
    const int error = renameNoReplace(scratch, recovered);
    if (error != 0) throw ioFailure(error, "Box \"" + name + "\" could not be replaced");
  } catch (...) {
    removeScratch(scratch);
    throw;
  }
  // The commit point: from this name on, the recovery is finished by whoever opens the box next,
  // should this process end before it has moved the files itself.
  syncFolder(path.parent_path());
  try {
    return finishRecovery(path, recovered, aside, name);
  } catch (...) {
    // Another opener found the recovery decided and finished it meanwhile.
    if (!boxFileExists(recovered) && boxFileExists(path)) return aside;
    // The moves that failed were undone, so the file stays where it was; what could not be
    // undone the next open finishes.
    if (boxFileExists(recovered) && boxFileExists(path)) removeScratch(recovered);
    throw;
  }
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

void BoxFile::removeAll(const std::vector<Key>& keys) {
  prepareForWrites();
  Transaction tx(db_);
  Statement st(db_, "DELETE FROM records WHERE key = ?1");
  for (const Key& key : keys) {
    st.bindBlob(1, key.encoded());
    st.step();
    st.reset();
  }
  tx.commit();
}

}  // namespace object_store
