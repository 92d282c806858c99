// One box's SQLite file: the records as (encoded key, payload) rows, written in WAL transactions.
// Its layout and checks are in box_layout, the files beside it in box_disk, reading it as it is
// in box_check, what a damaged one still holds in box_salvage.cpp.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "object_store/box_cipher.h"
#include "object_store/key.h"

struct sqlite3;

namespace object_store {

// The first free "<path>-unreadable-<n>" (n from 1) that neither names a file nor has side files
// of that name; a box or its orphaned log files are moved there, never deleted.
std::filesystem::path asideName(const std::filesystem::path& path);

class BoxFile {
 public:
  // What a killed process left beside the box is settled first (see settleLeftovers); a box file
  // or log that is a symbolic link is refused (io) without being opened.
  // Opens the file, creating it complete when missing (log files a lost box left beside it are
  // first moved to asideName). An existing file is only read, until the first write; on any
  // failure it is left exactly as it was. A file without both of the box's tables (emptied,
  // truncated to 0 bytes) is damaged, not new. Other processes may hold and write the same file
  // meanwhile: it is checked under SQLite's own locks.
  static std::unique_ptr<BoxFile> open(const std::filesystem::path& path, const std::string& name,
                                       std::optional<BoxCipher> cipher);
  // Seals every record of a plain box with the key in one transaction, then rebuilds the file so
  // that no plain record stays on disk. False, and nothing written, when the file is missing or
  // already encrypted. The box must not be open.
  static bool sealInPlace(const std::filesystem::path& path, const std::string& name,
                          const BoxCipher& cipher);
  // A row as stored: the encoded key and the payload (sealed in an encrypted box).
  using StoredRow = std::pair<std::vector<std::uint8_t>, std::vector<std::uint8_t>>;
  // Builds a box of the rows (as they are stored) in a scratch file, then moves the file under
  // the box's name aside (see asideName) and the new box into its place. Returns where the old
  // file is kept. On failure nothing is lost: the old file stays, or is put back, where it was.
  // The new box, once complete, takes its recovery's own name first (see recoveredName): a
  // process ended after that leaves the rest to the next open, which finishes it.
  static std::filesystem::path replace(const std::filesystem::path& path, const std::string& name,
                                       const std::optional<BoxCipher>& cipher,
                                       const std::vector<StoredRow>& rows);
  // What a damaged box file still holds: the rows to carry, and how many rows were found that do
  // not read whole (not carried).
  struct Salvaged {
    std::vector<StoredRow> rows;
    std::size_t unreadable = 0;
  };
  // How far a salvage may go: the rows it may visit and the row ids it may try (steps), the
  // bytes it may keep, and the time it may take (none: no limit).
  struct SalvageBounds {
    std::size_t steps = 0;
    std::size_t bytes = 0;
    std::optional<std::chrono::steady_clock::time_point> deadline;
    // Far beyond what a file of this size holds when its pages are sound, and within what this
    // computer can do.
    static SalvageBounds forFileOf(std::uintmax_t size);
  };
  // The rows of a damaged box file that can still be read, only reading it: every row whose
  // key is a key and whose payload reads whole (opens with the cipher; in a plain box, is one
  // whole record), found by row id, forward only and each row once, so that a page that cannot
  // be read costs only its own rows. A page the file's end cuts through counts as missing, not
  // as zeros. A key stored as a text is left out where the same key is there as a blob; of the
  // rows of one key the last one that reads is taken. StoreError: damaged when the meta table
  // cannot be read or names another box, undecryptable when the file is sealed and the cipher
  // provably not its key (or given for a plain box, or missing), beyondBounds when the walk
  // would pass its bounds (forFileOf the file's size unless given).
  static Salvaged salvage(const std::filesystem::path& path, const std::string& name,
                          const std::optional<BoxCipher>& cipher,
                          std::optional<SalvageBounds> bounds = std::nullopt);
  ~BoxFile();
  BoxFile(const BoxFile&) = delete;
  BoxFile& operator=(const BoxFile&) = delete;

  struct Contents {
    // Every readable record's plaintext, in key order.
    std::vector<std::pair<Key, std::vector<std::uint8_t>>> records;
    // The stored keys of the records that fail their check (or whose key is not one); the rows
    // stay in the file as they are.
    std::vector<std::vector<std::uint8_t>> unreadable;
  };
  Contents readAll();
  // One transaction each.
  void put(const Key& key, const std::vector<std::uint8_t>& plaintext);
  void remove(const Key& key);
  // All in one transaction.
  void removeAll(const std::vector<Key>& keys);
  // Writes the rows as they are, all in one transaction.
  void putStored(const std::vector<StoredRow>& rows);

  bool encrypted() const { return cipher_.has_value(); }

 private:
  BoxFile(sqlite3* db, std::string name, std::optional<BoxCipher> cipher);
  std::vector<std::uint8_t> associatedData(const std::vector<std::uint8_t>& encodedKey) const;
  // Switches the file to WAL before its first write in this session.
  void prepareForWrites();

  sqlite3* db_;
  bool walMode_ = false;
  std::string name_;
  std::optional<BoxCipher> cipher_;
};

}  // namespace object_store
