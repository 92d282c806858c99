/*
 * Loads the encrypted catalogue files in parallel and hands them out as shared, read-only objects
 * through one process-wide provider. Each load decrypts and parses its file on its own, then
 * stores the result in _beltData under _mutex. The getters take the same lock, so they may run
 * during a load; they throw until their catalogue has been stored.
 */
#include "provider/belt_data_provider.h"

#include <exception>
#include <future>
#include <system_error>

#include "provider/catalogue_release.h"
#include "provider/encrypted_file_provider.h"

namespace quorvane {

namespace {

// Start order of the loads; not the declaration order of FileType.
constexpr FileType kLoadOrder[] = {FileType::dravik, FileType::quessar, FileType::shaft,
                                   FileType::ostrel, FileType::lumeth,  FileType::brenzo,
                                   FileType::talvyn, FileType::morvath, FileType::zentor};

// A vector keeps the start order, which a map sorted by FileType would lose.
std::vector<std::pair<FileType, std::string>> makeAssetPaths() {
  std::vector<std::pair<FileType, std::string>> paths;
  for (FileType type : kLoadOrder) paths.emplace_back(type, CatalogueRelease::assetKey(type));
  return paths;
}

// loadBeltDataFromAssets looks vectors up with at(), so a type in kLoadOrder without an entry here
// would fail with std::out_of_range.
std::map<FileType, std::string> makeFileIvs() {
  std::map<FileType, std::string> ivs;
  for (FileType type : allFileTypes) {
    ivs.emplace(type, std::string(CatalogueRelease::initialisationVector(type)));
  }
  return ivs;
}

// The type built here must match the one the file's getter asks for, or get reports the catalogue
// as not loaded. A FileType without a case of its own is parsed as a synchronous catalogue.
CatalogueEntry parseCatalogue(FileType type, const std::string& text) {
  switch (type) {
    case FileType::dravik:
    case FileType::ostrel:
      return std::make_shared<const VBeltData>(vBeltDataFromJson(text));
    case FileType::shaft:
      return std::make_shared<const ShaftData>(shaftDataFromJson(text));
    default:
      return std::make_shared<const SyncBeltData>(syncBeltDataFromJson(text));
  }
}

}  // namespace

BeltDataProvider::BeltDataProvider() : assetPaths(makeAssetPaths()), fileIvs(makeFileIvs()) {}

BeltDataProvider* BeltDataProvider::_internal() {
  return new BeltDataProvider();
}

BeltDataProvider& BeltDataProvider::instance() {
  // Never destroyed: worker threads or late readers may still reach it at exit.
  static BeltDataProvider* const single = _internal();
  return *single;
}

// Blocks until each file has been tried. One failure does not stop the other loads or undo their
// results; the first exception caught, in time and not in list order, is rethrown at the end.
void BeltDataProvider::loadAssetData(const std::string& key) {
  std::mutex failureMutex;
  std::exception_ptr firstFailure;
  auto loadOne = [&](const std::string& assetKey, FileType type) {
    try {
      loadBeltDataFromAssets(assetKey, type, key);
    } catch (...) {
      std::lock_guard lock(failureMutex);
      if (!firstFailure) firstFailure = std::current_exception();
    }
  };

  std::vector<std::future<void>> pending;
  pending.reserve(assetPaths.size());
  for (const auto& [type, assetKey] : assetPaths) {
    try {
      // launch::async asks for a real thread, where the default policy could defer the load until
      // get(). The task holds references to assetKey, key and the locals above, which stay valid
      // because this method waits for it.
      pending.push_back(std::async(std::launch::async, loadOne, std::cref(assetKey), type));
    } catch (const std::system_error&) {
      loadOne(assetKey, type);  // no thread to spare: load this file here instead
    }
  }
  // After this loop no worker can touch firstFailure, so it is read without the lock.
  for (std::future<void>& load : pending) load.get();
  if (firstFailure) std::rethrow_exception(firstFailure);
}

void BeltDataProvider::loadBeltDataFromAssets(const std::string& assetKey, FileType type,
                                              const std::string& key) {
  EncryptedFileProvider file;
  file.loadContent(assetKey);
  // The slow work is done before the lock is taken, so loads run side by side and readers wait
  // only for the assignment. If it throws, an entry from an earlier load stays in place.
  CatalogueEntry catalogue = parseCatalogue(type, file.getContents(key, fileIvs.at(type)));
  std::lock_guard lock(_mutex);
  _beltData[type] = std::move(catalogue);
}

// An entry holding another catalogue type is treated like a missing one. The returned pointer
// keeps its catalogue alive even if a later load replaces the entry or resetForTests clears the
// map.
template <class T>
std::shared_ptr<const T> BeltDataProvider::get(FileType type) const {
  std::lock_guard lock(_mutex);
  auto found = _beltData.find(type);
  if (found != _beltData.end()) {
    if (const auto* catalogue = std::get_if<std::shared_ptr<const T>>(&found->second)) {
      return *catalogue;
    }
  }
  throw CatalogueNotLoadedError("Catalogue not loaded: " + toString(type));
}

std::shared_ptr<const VBeltData> BeltDataProvider::getDravikData() const {
  return get<VBeltData>(FileType::dravik);
}

std::shared_ptr<const VBeltData> BeltDataProvider::getOstrelData() const {
  return get<VBeltData>(FileType::ostrel);
}

std::shared_ptr<const SyncBeltData> BeltDataProvider::getQuessarData() const {
  return get<SyncBeltData>(FileType::quessar);
}

std::shared_ptr<const ShaftData> BeltDataProvider::getShaftDataData() const {
  return get<ShaftData>(FileType::shaft);
}

std::shared_ptr<const SyncBeltData> BeltDataProvider::getLumethData() const {
  return get<SyncBeltData>(FileType::lumeth);
}

std::shared_ptr<const SyncBeltData> BeltDataProvider::getBrenzoData() const {
  return get<SyncBeltData>(FileType::brenzo);
}

std::shared_ptr<const SyncBeltData> BeltDataProvider::getTalvynData() const {
  return get<SyncBeltData>(FileType::talvyn);
}

std::shared_ptr<const SyncBeltData> BeltDataProvider::getMorvathData() const {
  return get<SyncBeltData>(FileType::morvath);
}

std::shared_ptr<const SyncBeltData> BeltDataProvider::getZentorData() const {
  return get<SyncBeltData>(FileType::zentor);
}

// Copies the map but shares the catalogues, so later loads do not alter the caller's snapshot.
std::map<FileType, CatalogueEntry> BeltDataProvider::beltData() const {
  std::lock_guard lock(_mutex);
  return _beltData;
}

void BeltDataProvider::resetForTests() {
  std::lock_guard lock(_mutex);
  _beltData.clear();
}

}  // namespace quorvane
