#pragma once

#include <functional>
#include <string>
#include <vector>

#include "models/service_factor_drive_data.h"
#include "models/service_factor_map_data.h"

namespace quorvane {

// The machine kinds of the service-factor dialog and the factor table read from the plain
// asset service_factor.json.
class ServiceFactorProvider {
 public:
  // Gives the text of a packaged asset by its key; throws when the asset cannot be read.
  using AssetReader = std::function<std::string(const std::string& assetKey)>;

  static constexpr const char* kAssetKey = "packages/quorvane_belt_data/assets/service_factor.json";

  // Reads assets as files at their key, relative to the working directory.
  ServiceFactorProvider();
  explicit ServiceFactorProvider(AssetReader assetReader);

  // Reads and decodes the asset and replaces `data` with its rows in file order. Any failure
  // (unreadable asset, not JSON, wrong layout, bad row) throws and leaves `data` unchanged.
  // A missing or null "data" key leaves `data` unchanged as well.
  void loadServiceFactorData();

  std::vector<ServiceFactorDriveData> driveRList;
  std::vector<ServiceFactorDriveData> driveNList;
  std::vector<ServiceFactorMapData> data;

 private:
  AssetReader _assetReader;
};

// Reads a file as text; throws std::runtime_error naming the path when it cannot be read.
std::string readAssetFile(const std::string& path);

}  // namespace quorvane
