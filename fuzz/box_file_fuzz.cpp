// The object store opening an arbitrary file as the saved-projects box, plain and sealed, with
// the application's record adapters: it opens or fails with a StoreError, a file it does not
// open keeps every byte (and so does a log beside it), and an opened box serves, takes a new
// record, replacements and removals, and opens again with what was put and without what was
// removed.
//
// An input is the box file, or, when it starts with "QVLOG", 'w' or 'j' and a 4-byte
// little-endian length n: a box file of n bytes, and the rest as the write-ahead log ('w') or
// the rollback journal ('j') beside it.
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "box_fuzz_files.h"
#include "object_store/database.h"
#include "quorvel/drive_history/models/drive_history_entity.h"
#include "quorvel/drive_history/repos/database.h"

namespace {

using box_fuzz::bytesOf;
using box_fuzz::kName;
namespace fs = std::filesystem;

const fs::path& folder() {
  return box_fuzz::folder("box_file_fuzz");
}

std::shared_ptr<quorvel::DriveHistoryEntity> record(const std::string& historyId,
                                                    const std::string& name) {
  auto entity = std::make_shared<quorvel::DriveHistoryEntity>();
  entity->historyId = historyId;
  entity->name = name;
  return entity;
}

// True when the record under the key is the one with these fields.
bool holds(object_store::Box<quorvel::DriveHistoryEntity>& box, const object_store::Key& key,
           const std::string& historyId, const std::string& name) {
  const auto found = box.get(key);
  return found != nullptr && found->historyId == historyId && found->name == name;
}

// Opens the box, plain first, then sealed with the seeds' key; `opened` tells whether either
// opened. A box that opens serves every record it counts, takes a new record, replacements and
// removals, and opens again with exactly those: a second row for a key (stored as another kind
// of value, or missed by the key index) would bring an old record back. A store error after the
// open (a write the engine refuses) ends the exercise.
void exercise(object_store::Database& db, const std::vector<std::uint8_t>& key, bool& opened) {
  using object_store::Key;
  for (const bool sealed : {false, true}) {
    std::shared_ptr<object_store::Box<quorvel::DriveHistoryEntity>> box;
    try {
      box = db.openBox<quorvel::DriveHistoryEntity>(kName,
                                                    sealed ? std::optional(key) : std::nullopt);
    } catch (const object_store::StoreError&) {
      continue;
    }
    opened = true;
    std::size_t served = 0;
    for (const auto& record : box->values()) served += record != nullptr ? 1 : 0;
    if (served != box->length() || box->keys().size() != box->length()) std::abort();
    (void)box->unreadableKeys();
    // The new record, then every other record in turn replaced or removed (the first 64).
    const Key added(std::string("fuzz"));
    std::vector<Key> replaced;
    std::vector<Key> removed;
    for (const Key& stored : box->keys()) {
      if (stored == added || replaced.size() + removed.size() == 64) continue;
      (replaced.size() == removed.size() ? replaced : removed).push_back(stored);
    }
    box->put(added, record("fuzz", "added"));
    for (const Key& each : replaced) box->put(each, record("fuzz", "replaced"));
    for (const Key& each : removed) box->remove(each);
    const std::size_t length = box->length();
    box->close();
    auto again =
        db.openBox<quorvel::DriveHistoryEntity>(kName, sealed ? std::optional(key) : std::nullopt);
    if (again->length() != length || !holds(*again, added, "fuzz", "added")) std::abort();
    for (const Key& each : replaced) {
      if (!holds(*again, each, "fuzz", "replaced")) std::abort();
    }
    for (const Key& each : removed) {
      if (again->get(each) != nullptr) std::abort();
    }
    again->close();
    return;
  }
}

// The box file and, when the input names one, the log beside it.
struct Files {
  std::string box;
  std::string logSuffix;  // empty: no log
  std::string log;
};

Files split(const std::string& input) {
  constexpr std::string_view kMagic = "QVLOG";
  constexpr std::size_t kHeader = kMagic.size() + 1 + 4;
  if (input.size() < kHeader || input.compare(0, kMagic.size(), kMagic) != 0) {
    return {input, {}, {}};
  }
  const char kind = input[kMagic.size()];
  if (kind != 'w' && kind != 'j') return {input, {}, {}};
  std::size_t length = 0;
  for (std::size_t i = 0; i < 4; ++i) {
    length |= static_cast<std::size_t>(static_cast<unsigned char>(input[kMagic.size() + 1 + i]))
              << (8 * i);
  }
  length = std::min(length, input.size() - kHeader);
  return {input.substr(kHeader, length), kind == 'w' ? "-wal" : "-journal",
          input.substr(kHeader + length)};
}

void write(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const fs::path file = folder() / (std::string(kName) + ".qvbox");
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(folder(), ec)) fs::remove_all(entry.path(), ec);
  const Files original = split(std::string(reinterpret_cast<const char*>(data), size));
  write(file, original.box);
  const fs::path log = file.string() + original.logSuffix;
  if (!original.logSuffix.empty()) write(log, original.log);
  const std::vector<std::uint8_t> key(32, 0x07);
  object_store::Database db(folder());
  quorvel::Database::registerAdapters(db);
  bool opened = false;
  try {
    exercise(db, key, opened);
  } catch (const object_store::StoreError&) {
    // A write to a box that did open, refused by the engine (a page it cannot read): reported,
    // never a crash.
  }
  // A file that is not opened is only read, and so is its log.
  if (!opened && bytesOf(file) != original.box) std::abort();
  if (!opened && !original.logSuffix.empty() &&
      (!fs::exists(log) || bytesOf(log) != original.log)) {
    std::abort();
  }
  return 0;
}
