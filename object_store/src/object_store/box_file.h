// One box's SQLite file: the records as (encoded key, payload) rows, written in WAL transactions.
#pragma once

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

class BoxFile {
 public:
  // Opens the file, creating it when missing. An existing file is only read until its format,
  // box name and key check pass; on any failure it is left exactly as it was.
  static std::unique_ptr<BoxFile> open(const std::filesystem::path& path, const std::string& name,
                                       std::optional<BoxCipher> cipher);
  ~BoxFile();
  BoxFile(const BoxFile&) = delete;
  BoxFile& operator=(const BoxFile&) = delete;

  // Every record's plaintext, in key order. StoreError (damaged) when a record fails its check.
  std::vector<std::pair<Key, std::vector<std::uint8_t>>> readAll();
  // One transaction each.
  void put(const Key& key, const std::vector<std::uint8_t>& plaintext);
  void remove(const Key& key);

  bool encrypted() const { return cipher_.has_value(); }

 private:
  BoxFile(sqlite3* db, std::string name, std::optional<BoxCipher> cipher);
  std::vector<std::uint8_t> associatedData(const std::vector<std::uint8_t>& encodedKey) const;

  sqlite3* db_;
  std::string name_;
  std::optional<BoxCipher> cipher_;
};

}  // namespace object_store
