#include "object_store/database.h"

#include <cstdio>

#include "object_store/box_disk.h"
#include "object_store/sqlite_access.h"

namespace object_store {

namespace {
std::unique_ptr<Database>& globalDatabase() {
  static std::unique_ptr<Database> database;
  return database;
}
std::mutex& globalMutex() {
  static std::mutex mutex;
  return mutex;
}
constexpr std::size_t kMaxNameLength = 200;

// The folder with every link on its way resolved. The folders above the boxes are the user's
// arrangement (a linked home, Documents moved to another disk and linked back); SQLite, which
// refuses a link anywhere in a path it opens, is then given a path whose only possible link is
// the box file's own.
std::filesystem::path resolvedFolder(const std::filesystem::path& folder) {
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec || !std::filesystem::is_directory(folder)) {
    throw StoreError(StoreError::Kind::io, "The store folder cannot be created: " + ec.message(),
                     ioCauseOf(ec.value()));
  }
  auto resolved = std::filesystem::canonical(folder, ec);
  if (ec) {
    throw StoreError(StoreError::Kind::io, "The store folder cannot be found: " + ec.message(),
                     ioCauseOf(ec.value()));
  }
  return resolved;
}

}  // namespace

Database::Database(const std::filesystem::path& folder) : folder_(resolvedFolder(folder)) {}

Database::~Database() {
  std::map<std::string, std::shared_ptr<BoxBase>> boxes;
  {
    std::lock_guard lock(mutex_);
    boxes = boxes_;
  }
  for (auto& [name, box] : boxes) box->close();
}

Database& Database::init(const std::filesystem::path& folder) {
  std::lock_guard lock(globalMutex());
  auto& database = globalDatabase();
  if (!database) {
    database = std::make_unique<Database>(folder);
  } else if (std::filesystem::weakly_canonical(database->folder()) !=
             std::filesystem::weakly_canonical(folder)) {
    throw StoreError(StoreError::Kind::invalidArgument,
                     "The object store is already set up in another folder.");
  }
  return *database;
}

Database& Database::instance() {
  std::lock_guard lock(globalMutex());
  auto& database = globalDatabase();
  if (!database) {
    throw StoreError(StoreError::Kind::invalidArgument, "The object store is not set up.");
  }
  return *database;
}

void Database::checkName(const std::string& name) {
  if (name.empty() || name.size() > kMaxNameLength) {
    throw StoreError(StoreError::Kind::invalidArgument, "A box name must have 1 to 200 bytes.");
  }
}

std::filesystem::path Database::boxPath(const std::string& name) const {
  checkName(name);
  std::string file;
  for (unsigned char c : name) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                       c == '_' || c == '-';
    if (plain) {
      file.push_back(static_cast<char>(c));
    } else {
      char hex[4];
      std::snprintf(hex, sizeof hex, "%%%02X", c);
      file += hex;
    }
  }
  return folder_ / (file + ".qvbox");
}

bool Database::encryptBox(const std::string& name, const std::vector<std::uint8_t>& key) {
  const BoxCipher cipher(key);
  std::lock_guard lock(mutex_);
  // An open box is in use as it was opened; its file is not rewritten under it.
  if (boxes_.count(name) != 0) return false;
  return BoxFile::sealInPlace(boxPath(name), name, cipher);
}

std::optional<std::filesystem::path> Database::setAsideBox(const std::string& name) {
  std::lock_guard lock(mutex_);
  if (boxes_.count(name) != 0) {
    throw StoreError(StoreError::Kind::invalidArgument,
                     "Box \"" + name + "\" is open and cannot be set aside.");
  }
  const std::filesystem::path path = boxPath(name);
  if (!boxFileExists(path)) return std::nullopt;
  return setAsideFile(path, name);
}

std::optional<Database::Recovery> Database::recoverBox(
    const std::string& name, const std::optional<std::vector<std::uint8_t>>& key) {
  std::optional<BoxCipher> cipher;
  if (key) cipher.emplace(*key);
  std::lock_guard lock(mutex_);
  if (boxes_.count(name) != 0) {
    throw StoreError(StoreError::Kind::invalidArgument,
                     "Box \"" + name + "\" is open and cannot be recovered.");
  }
  const std::filesystem::path path = boxPath(name);
  refuseLinks(path, name);
  // A recovery cut short is finished first: its box is the one to recover from.
  settleLeftovers(path, name);
  if (!boxFileExists(path)) return std::nullopt;
  BoxFile::Salvaged salvaged;
  try {
    salvaged = BoxFile::salvage(path, name, cipher);
  } catch (const StoreError& e) {
    // Without a readable meta table nothing can be told apart: the file is only set aside. A
    // disk that fails is no damage, and a salvage past its bounds no result: nothing is moved.
    if (e.kind() != StoreError::Kind::damaged) throw;
  }
  Recovery recovery;
  recovery.setAside = BoxFile::replace(path, name, cipher, salvaged.rows);
  recovery.carried = salvaged.rows.size();
  recovery.unreadable = salvaged.unreadable;
  return recovery;
}

bool Database::isBoxOpen(const std::string& name) const {
  std::lock_guard lock(mutex_);
  return boxes_.count(name) != 0;
}

std::shared_ptr<BoxBase> Database::findOpen(const std::string& name,
                                            std::type_index recordType) const {
  const auto found = boxes_.find(name);
  if (found == boxes_.end()) return nullptr;
  if (found->second->recordType_ != recordType) {
    throw StoreError(StoreError::Kind::invalidArgument,
                     "Box \"" + name + "\" is open with another record type.");
  }
  return found->second;
}

void Database::forgetBox(const std::string& name, const BoxBase* box) {
  std::lock_guard lock(mutex_);
  const auto found = boxes_.find(name);
  if (found != boxes_.end() && found->second.get() == box) boxes_.erase(found);
}

}  // namespace object_store
