#include "quorvane_belt_data/provider/belt_data_provider.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <future>
#include <optional>
#include <system_error>

#include "quorvane_belt_data/provider/asset_reader.h"
#include "quorvane_belt_data/provider/catalogue_release.h"
#include "quorvane_belt_data/provider/encrypted_file_provider.h"
#include "quorvane_belt_data/util/load_heap.h"

namespace quorvane {

namespace {

// Start order of the loads; not the declaration order of FileType.
constexpr FileType kLoadOrder[] = {FileType::dravik, FileType::quessar, FileType::shaft,
                                   FileType::ostrel, FileType::lumeth,  FileType::brenzo,
                                   FileType::talvyn, FileType::morvath, FileType::zentor};

std::vector<std::pair<FileType, std::string>> makeAssetPaths() {
  std::vector<std::pair<FileType, std::string>> paths;
  for (FileType type : kLoadOrder) paths.emplace_back(type, CatalogueRelease::assetKey(type));
  return paths;
}

std::map<FileType, std::string> makeFileIvs() {
  std::map<FileType, std::string> ivs;
  for (FileType type : allFileTypes) {
    ivs.emplace(type, std::string(CatalogueRelease::initialisationVector(type)));
  }
  return ivs;
}

CatalogueEntry parseCatalogue(FileType type, std::string_view text) {
  switch (type) {
    case FileType::dravik:
    case FileType::ostrel: {
      auto data = std::make_shared<const VBeltData>(vBeltDataFromJson(text));
      data->index();  // the searched numbers are read here, on the loading thread
      return data;
    }
    case FileType::shaft:
      return std::make_shared<const ShaftData>(shaftDataFromJson(text));
    default: {
      auto data = std::make_shared<const SyncBeltData>(syncBeltDataFromJson(text));
      data->index();
      return data;
    }
  }
}

// parseCatalogue over the file's text in pieces; nothing when it does not read that way.
std::optional<CatalogueEntry> parsePieces(FileType type, CatalogueTextSource& text) {
  switch (type) {
    case FileType::dravik:
    case FileType::ostrel: {
      std::optional<VBeltData> data = vBeltDataFromPieces(text);
      if (!data) return std::nullopt;
      auto shared = std::make_shared<const VBeltData>(std::move(*data));
      shared->index();
      return shared;
    }
    case FileType::shaft: {
      std::optional<ShaftData> data = shaftDataFromPieces(text);
      if (!data) return std::nullopt;
      return std::make_shared<const ShaftData>(std::move(*data));
    }
    default: {
      std::optional<SyncBeltData> data = syncBeltDataFromPieces(text);
      if (!data) return std::nullopt;
      auto shared = std::make_shared<const SyncBeltData>(std::move(*data));
      shared->index();
      return shared;
    }
  }
}

// Positions in `paths` by the size of their files, largest first; equal sizes (and missing
// files, size 0) keep their order.
std::vector<std::size_t> largestFirst(const std::vector<std::pair<FileType, std::string>>& paths) {
  std::vector<std::pair<std::uintmax_t, std::size_t>> sized;
  for (std::size_t index = 0; index < paths.size(); ++index) {
    std::error_code error;
    const std::uintmax_t size =
        std::filesystem::file_size(AssetReader::assetRoot() / paths[index].second, error);
    sized.emplace_back(error ? 0 : size, index);
  }
  std::stable_sort(sized.begin(), sized.end(),
                   [](const auto& a, const auto& b) { return a.first > b.first; });
  std::vector<std::size_t> order;
  for (const auto& entry : sized) order.push_back(entry.second);
  return order;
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

void BeltDataProvider::loadAssetData(const std::string& key, const LoadOptions& options) {
  // One slot per file, so that the failure reported is the first in load order whatever
  // order the threads finish in.
  std::vector<std::exception_ptr> failures(assetPaths.size());
  auto loadOne = [&](std::size_t index, LargeBuffer& buffer) {
    try {
      load(assetPaths[index].second, assetPaths[index].first, key, options, buffer);
    } catch (...) {
      failures[index] = std::current_exception();
    }
  };

  // Files are taken largest first by a few workers, so that the largest (the longest single
  // piece of work) starts at once and the small ones fill in around it; more threads than two
  // only add heaps of their own to fault in, which cost more than the parsing they would share.
  // By default each worker builds its rows in a heap prepared for huge pages (see LoadHeap).
  const std::vector<std::size_t> order = largestFirst(assetPaths);
  std::atomic<std::size_t> next{0};
  auto worker = [&] {
    if (options.hugePageHeaps) LoadHeap::prepareThisThread();
    LargeBuffer buffer;  // each worker decrypts its files into the same memory
    for (std::size_t taken = next++; taken < order.size(); taken = next++) {
      loadOne(order[taken], buffer);
    }
  };
  std::vector<std::future<void>> pending;
  for (unsigned helper = 1; helper < options.threads; ++helper) {
    try {
      pending.push_back(std::async(std::launch::async, worker));
    } catch (const std::system_error&) {
      break;  // no thread to spare: the calling thread loads the rest
    }
  }
  worker();
  for (std::future<void>& load : pending) load.get();
  if (options.hugePageHeaps) LoadHeap::endOfLoad();
  if (options.trimAfterLoad) LoadHeap::trim();
  for (const std::exception_ptr& failure : failures) {
    if (failure) std::rethrow_exception(failure);
  }
}

void BeltDataProvider::loadBeltDataFromAssets(const std::string& assetKey, FileType type,
                                              const std::string& key, const LoadOptions& options) {
  LargeBuffer buffer;
  load(assetKey, type, key, options, buffer);
}

void BeltDataProvider::load(const std::string& assetKey, FileType type, const std::string& key,
                            const LoadOptions& options, LargeBuffer& buffer) {
  // The file is read and parsed in pieces first, never whole in memory. One that does not read
  // that way as it is (missing, damaged, the wrong key, or a text for the general reader) is
  // read whole below, which tells its error or reads it; its rows read so far are dropped.
  {
    const std::size_t aheadFrom =
        options.threads > 1 ? options.decryptAheadFrom : EncryptedFilePieces::kNeverAhead;
    EncryptedFilePieces pieces(assetKey, key, fileIvs.at(type), EncryptedFilePieces::kPiece,
                               aheadFrom, &buffer);
    if (std::optional<CatalogueEntry> catalogue = parsePieces(type, pieces)) {
      std::lock_guard lock(_mutex);
      _beltData[type] = std::move(*catalogue);
      return;
    }
  }
  EncryptedFileProvider file;
  const std::string& iv = fileIvs.at(type);
  const std::string where = " (" + assetFileName(type) + ")";
  std::string_view text;
  try {
    text = file.readContentsInto(assetKey, key, iv, buffer);
  } catch (const CatalogueKeyError&) {
    throw;  // not a matter of one file
  } catch (const CatalogueDamagedError& error) {
    throw CatalogueDamagedError(error.what() + where);
  }
  CatalogueEntry catalogue;
  try {
    catalogue = parseCatalogue(type, text);
  } catch (const std::exception& error) {
    // Garbage from a wrong key that happened to end in valid padding does not read as JSON;
    // neither does a damaged or malformed file, but that one still starts as text.
    if (!beginsAsText(text)) {
      throw CatalogueKeyError("Decryption failed: wrong key");
    }
    if (dynamic_cast<const CatalogueFormatError*>(&error)) {
      throw CatalogueFormatError(error.what() + where);
    }
    if (dynamic_cast<const CatalogueTypeError*>(&error)) {
      throw CatalogueTypeError(error.what() + where);
    }
    throw;
  }
  std::lock_guard lock(_mutex);
  _beltData[type] = std::move(catalogue);
}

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

std::map<FileType, CatalogueEntry> BeltDataProvider::beltData() const {
  std::lock_guard lock(_mutex);
  return _beltData;
}

void BeltDataProvider::resetForTests() {
  std::lock_guard lock(_mutex);
  _beltData.clear();
}

}  // namespace quorvane
