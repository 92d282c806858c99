// The object store recovering an arbitrary file as the saved-projects box (plain, then sealed
// with the seeds' key), as a cut copy or a damaged disk leaves one: the recovery ends, within its
// bounds, with a recovery or a store error. A recovery keeps the file byte for byte where it says,
// and the new box opens with every record it carried (readable or set aside, none twice); a
// failure leaves the file where it was, unchanged.
//
// An input is the box file. Seeds: whole plain and sealed boxes, and the same cut at a page's end
// and inside a page.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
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
  return box_fuzz::folder("box_salvage_fuzz");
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
  for (const bool sealed : {false, true}) {
    const auto keyOrNone = sealed ? std::optional(key) : std::nullopt;
    std::optional<object_store::Database::Recovery> recovery;
    try {
      recovery = db.recoverBox(kName, keyOrNone);
    } catch (const object_store::StoreError&) {
      // Refused (another key, bounds, a disk fault): the file stays where it was, unchanged.
      if (bytesOf(file) != original) std::abort();
      continue;
    }
    if (!recovery || bytesOf(recovery->setAside) != original) std::abort();
    auto box = db.openBox<quorvel::DriveHistoryEntity>(kName, keyOrNone);
    if (box->length() + box->unreadableCount() != recovery->carried) std::abort();
    box->close();
    return 0;
  }
  return 0;
}
