#include "quorvel/provider/belt_data_facade.h"

#include "quorvane_belt_data/provider/asset_reader.h"
#include "quorvel/provider/belt_data_diagnostics.h"
#include "quorvel/provider/belt_library.h"
#include "quorvel/provider/quorvane_belt_data_sdk_provider.h"

namespace quorvel {

std::unique_ptr<BeltDataFacade> BeltDataFacade::create(const std::string& assetRoot) {
  if (!assetRoot.empty()) quorvane::AssetReader::setAssetRoot(assetRoot);
  routeBeltDataDiagnostics();
  return std::unique_ptr<BeltDataFacade>(
      new BeltDataFacade(std::make_shared<BeltLibrary>(quorvane::QuorvaneBeltData::create())));
}

BeltDataFacade::BeltDataFacade(std::shared_ptr<BeltLibrary> library)
    : _library(std::move(library)) {}

BeltDataFacade::~BeltDataFacade() = default;

bool BeltDataFacade::loadBeltData(const std::string& key) {
  std::lock_guard lock(_loadMutex);
  if (!key.empty() && key == _loadedKey) return true;
  const bool loaded = _library->session().loadBeltData(key);
  if (loaded) _loadedKey = key;
  return loaded;
}

std::unique_ptr<QuorvaneBeltDataSdkProvider> BeltDataFacade::openDesignSession(
    QObject* parent) const {
  return std::make_unique<QuorvaneBeltDataSdkProvider>(_library, parent);
}

}  // namespace quorvel
