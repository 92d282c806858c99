#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "quorvane_belt_data/models/service_factor_drive_data.h"
#include "quorvane_belt_data/models/service_factor_map_data.h"

namespace quorvane {

// The machine kinds of the service-factor dialog and the factor table read from the plain
// asset service_factor.json.
class ServiceFactorProvider {
 public:
  // Gives the text of a packaged asset by its key; throws when the asset cannot be read.
  using AssetLoader = std::function<std::string(std::string_view assetKey)>;

  static constexpr const char* kAssetKey = "packages/quorvane_belt_data/assets/service_factor.json";

  // Reads the asset through the package's asset reader (below its asset root).
  ServiceFactorProvider();
  explicit ServiceFactorProvider(AssetLoader assetLoader);

  // Reads and decodes the asset and replaces `data` with its rows in file order. Any failure
  // (unreadable asset, not JSON, wrong layout, bad row) throws and leaves `data` unchanged.
  // A missing or null "data" key leaves `data` unchanged as well.
  void loadServiceFactorData();

  std::vector<ServiceFactorDriveData> driveRList;
  std::vector<ServiceFactorDriveData> driveNList;
  std::vector<ServiceFactorMapData> data;

 private:
  AssetLoader _assetLoader;
};

}  // namespace quorvane
