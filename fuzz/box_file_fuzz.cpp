// The object store opening an arbitrary file as the saved-projects box, plain and sealed, with
// the application's record adapters: it opens or fails with a StoreError, a file it does not
// open keeps every byte, and an opened box serves, takes a new record and opens again.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "object_store/database.h"
#include "quorvel/drive_history/models/drive_history_entity.h"
#include "quorvel/drive_history/repos/database.h"

namespace {

namespace fs = std::filesystem;

const char* const kName = "drive_history_u1";

const fs::path& folder() {
  static const fs::path path = [] {
    fs::path made = fs::temp_directory_path() / ("qv_box_file_fuzz_" + std::to_string(::getpid()));
    fs::create_directories(made);
    return made;
  }();
  return path;
}

std::string bytesOf(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Opens the box, plain first, then sealed with the seeds' key. False when neither opens.
bool exercise(object_store::Database& db, const std::vector<std::uint8_t>& key) {
  for (const bool sealed : {false, true}) {
    try {
      auto box = db.openBox<quorvel::DriveHistoryEntity>(
          kName, sealed ? std::optional(key) : std::nullopt);
      std::size_t served = 0;
      for (const auto& record : box->values()) served += record != nullptr ? 1 : 0;
      if (served != box->length() || box->keys().size() != box->length()) std::abort();
      (void)box->unreadableKeys();
      auto added = std::make_shared<quorvel::DriveHistoryEntity>();
      added->historyId = "fuzz";
      added->name = "added";
      box->put(object_store::Key(std::string("fuzz")), added);
      const std::size_t length = box->length();
      box->close();
      auto again = db.openBox<quorvel::DriveHistoryEntity>(
          kName, sealed ? std::optional(key) : std::nullopt);
      if (again->length() != length || !again->get(object_store::Key(std::string("fuzz")))) {
        std::abort();
      }
      again->close();
      return true;
    } catch (const object_store::StoreError&) {
    }
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const fs::path file = folder() / (std::string(kName) + ".qvbox");
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(folder(), ec)) fs::remove_all(entry.path(), ec);
  const std::string original(reinterpret_cast<const char*>(data), size);
  std::ofstream(file, std::ios::binary)
      .write(original.data(), static_cast<std::streamsize>(original.size()));
  const std::vector<std::uint8_t> key(32, 0x07);
  object_store::Database db(folder());
  quorvel::Database::registerAdapters(db);
  try {
    if (!exercise(db, key) && bytesOf(file) != original) std::abort();
  } catch (const object_store::StoreError&) {
    // An input/output failure of a box that did open (the engine refusing a write to a page
    // it cannot read): reported, never a crash.
  }
  return 0;
}
