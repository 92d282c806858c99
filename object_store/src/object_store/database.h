// The object store of one folder: the registered adapters and the open boxes, one SQLite file
// per box.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "object_store/adapter_registry.h"
#include "object_store/box.h"
#include "object_store/box_cipher.h"
#include "object_store/store_error.h"

namespace object_store {

class Database {
 public:
  // Creates the folder when missing, then works in it with every link on its way resolved
  // (folder() is that path): the folders above are the user's arrangement.
  explicit Database(const std::filesystem::path& folder);
  // Closes every open box.
  ~Database();
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  // The process-wide store, set up once in the given folder (the application passes the user's
  // documents folder). A second call with the same folder returns the same store; another
  // folder is refused.
  static Database& init(const std::filesystem::path& folder);
  // StoreError (invalidArgument) before init.
  static Database& instance();

  void registerAdapter(std::shared_ptr<const TypeAdapterBase> adapter) {
    registry_.registerAdapter(std::move(adapter));
  }
  const AdapterRegistry& registry() const { return registry_; }
  const std::filesystem::path& folder() const { return folder_; }

  // Opens the box, reading every record into memory; with a key the box is encrypted with it.
  // A box of that name that is already open is returned as it is. A box file that the key does
  // not open, or that is damaged, fails with StoreError and is left untouched.
  template <typename T>
  std::shared_ptr<Box<T>> openBox(const std::string& name,
                                  const std::optional<std::vector<std::uint8_t>>& key = {}) {
    auto box = openBoxOf(name, key, typeid(T), [this, &name] {
      return std::static_pointer_cast<BoxBase>(std::make_shared<Box<T>>(*this, name, registry_));
    });
    return std::static_pointer_cast<Box<T>>(box);
  }
  bool isBoxOpen(const std::string& name) const;
  // Turns a plain box into one encrypted with the key, in place and all at once (see
  // BoxFile::sealInPlace). False, and nothing done, when there is no such box, it is encrypted
  // already, or it is open (in use as it was opened).
  bool encryptBox(const std::string& name, const std::vector<std::uint8_t>& key);
  // Moves a box file that cannot be opened out of the box's way, kept beside it as
  // "<file>-unreadable-<n>" (its SQLite side files with it), so that the name can start anew.
  // Returns the new path; none when there is no such file. StoreError (invalidArgument) while
  // the box is open.
  std::optional<std::filesystem::path> setAsideBox(const std::string& name);
  struct Recovery {
    // Where the damaged file is kept (see setAsideBox).
    std::filesystem::path setAside;
    // Records carried over into the new box.
    std::size_t carried = 0;
    // Records found in the file that do not read whole (cut, zeroed, failing their tag): not
    // carried.
    std::size_t unreadable = 0;
  };
  // Recovers a damaged box: the records that can still be read from its file (see
  // BoxFile::salvage; none when even its meta table is lost) are carried over as they are
  // stored into a new box of the name, and the damaged file is set aside, unchanged. None when
  // there is no such file. StoreError: invalidArgument while the box is open, undecryptable
  // when the key provably is not the box's, beyondBounds when reading the file would take more
  // than a recovery is given (the file then stays as it is).
  std::optional<Recovery> recoverBox(const std::string& name,
                                     const std::optional<std::vector<std::uint8_t>>& key = {});
  // The file that holds the box: every byte outside [A-Za-z0-9_-] of the name is written as
  // %XX, so no name can leave the folder.
  std::filesystem::path boxPath(const std::string& name) const;

 private:
  friend class BoxBase;
  template <typename F>
  std::shared_ptr<BoxBase> openBoxOf(const std::string& name,
                                     const std::optional<std::vector<std::uint8_t>>& key,
                                     std::type_index recordType, F makeBox);
  std::shared_ptr<BoxBase> findOpen(const std::string& name, std::type_index recordType) const;
  void forgetBox(const std::string& name, const BoxBase* box);
  static void checkName(const std::string& name);

  const std::filesystem::path folder_;
  AdapterRegistry registry_;
  mutable std::recursive_mutex mutex_;
  std::map<std::string, std::shared_ptr<BoxBase>> boxes_;
};

template <typename F>
std::shared_ptr<BoxBase> Database::openBoxOf(const std::string& name,
                                             const std::optional<std::vector<std::uint8_t>>& key,
                                             std::type_index recordType, F makeBox) {
  checkName(name);
  std::lock_guard lock(mutex_);
  if (auto open = findOpen(name, recordType)) return open;
  if (registry_.find(recordType) == nullptr) {
    throw StoreError(StoreError::Kind::invalidArgument,
                     "No adapter is registered for the records of box \"" + name + "\".");
  }
  std::optional<BoxCipher> cipher;
  if (key) cipher.emplace(*key);
  auto box = makeBox();
  box->load(BoxFile::open(boxPath(name), name, std::move(cipher)));
  boxes_[name] = box;
  return box;
}

}  // namespace object_store
