#include "quorvel/provider/belt_data_facade.h"

#include "quorvel/provider/belt_data_diagnostics.h"

#include "quorvane_belt_data/provider/asset_reader.h"
#include "quorvane_belt_data/quorvane_belt_data.h"

namespace quorvel {

std::unique_ptr<BeltDataFacade> BeltDataFacade::create(const std::string& assetRoot) {
  if (!assetRoot.empty()) quorvane::AssetReader::setAssetRoot(assetRoot);
  routeBeltDataDiagnostics();
  return std::unique_ptr<BeltDataFacade>(new BeltDataFacade(quorvane::QuorvaneBeltData::create()));
}

BeltDataFacade::BeltDataFacade(std::shared_ptr<quorvane::QuorvaneBeltData> facade)
    : _facade(std::move(facade)) {}

BeltDataFacade::~BeltDataFacade() = default;

bool BeltDataFacade::loadBeltData(const std::string& key) {
  std::lock_guard lock(_loadMutex);
  if (!key.empty() && key == _loadedKey) return true;
  const bool loaded = _facade->beltDataManger.loadBeltData(key);
  if (loaded) _loadedKey = key;
  return loaded;
}

}  // namespace quorvel
