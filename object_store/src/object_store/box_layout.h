// The layout of a box file: its two tables, its meta values and key checks, and the reads that
// tell a box of this name and key from another file. Everything here only reads.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "object_store/box_cipher.h"
#include "object_store/box_file.h"

struct sqlite3;

namespace object_store {

inline constexpr const char* kFormat = "qvbox-1";
inline constexpr const char* kCipherNone = "none";
inline constexpr const char* kCipherGcm = "aes-256-gcm";
// Sealed at creation with the box key; opening it proves the key before any record is read.
inline constexpr const char* kKeyCheckText = "object-store key check";
// Two seals of the key-check text: one damaged copy is then told from a wrong key.
inline constexpr const char* kCheckLabel = "key-check";
inline constexpr const char* kSecondCheckLabel = "key-check-2";
// The box's tables, exactly as a box is made: nothing else (no trigger, view, index or table of
// its own) may be in the file.
inline constexpr const char* kMetaTableSql =
    "CREATE TABLE meta(name TEXT PRIMARY KEY, value BLOB NOT NULL)";
inline constexpr const char* kRecordsTableSql =
    "CREATE TABLE records(key BLOB PRIMARY KEY, payload BLOB NOT NULL)";

std::vector<std::uint8_t> bytesOf(const std::string& text);
// Associated data: the box name, 0x00, then the label or the encoded key.
std::vector<std::uint8_t> labelledAad(const std::string& name, const std::string& label);
std::vector<std::uint8_t> recordAad(const std::string& name,
                                    const std::vector<std::uint8_t>& encodedKey);
bool opensCheck(const BoxCipher& cipher, const std::optional<std::vector<std::uint8_t>>& sealed,
                const std::vector<std::uint8_t>& aad);

[[noreturn]] void throwDamaged(const std::string& name);

struct Meta {
  bool encrypted = false;
  std::optional<std::vector<std::uint8_t>> check;
  std::optional<std::vector<std::uint8_t>> check2;
};

// Which schema a reader of the file asks for.
enum class Schema {
  exact,       // the box's own and nothing else: the file is opened for writing
  tablesOnly,  // both tables there: enough to read what a damaged file still holds
};

// Reads and checks the schema and the meta table. StoreError: damaged when the file is not this
// box; io, unchanged, when the disk fails while it is read.
Meta readMeta(sqlite3* db, const std::string& name, Schema schema = Schema::exact);
// The key opened the check, its second copy, or a record: it is the box's key.
bool keyProven(sqlite3* db, const std::string& name, const BoxCipher& cipher, const Meta& meta);
// The checks that a file is this box and that the cipher is its key.
void checkBox(sqlite3* db, const std::string& name, const std::optional<BoxCipher>& cipher);
// Every record of the file, opened with the cipher; see BoxFile::Contents.
BoxFile::Contents readContents(sqlite3* db, const std::string& name,
                               const std::optional<BoxCipher>& cipher);

}  // namespace object_store
