#pragma once

// The package assets as the process sees them: every asset key ("packages/quorvane_belt_data/
// assets/talvyn_data.txt") names a file below one asset folder that the program chooses at
// start-up (the application its installed asset folder, tools and tests their own).

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace quorvane {

// An asset that cannot be read.
class AssetReadError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

namespace AssetReader {

// Sets the folder that asset keys are resolved against; the working directory until set.
void setAssetRoot(std::filesystem::path root);
std::filesystem::path assetRoot();

// The bytes of the asset with that key; throws AssetReadError when it cannot be read.
std::string loadString(std::string_view assetKey);

// The bytes of the asset with that key, or nothing when there is no such file; throws
// AssetReadError when it exists but cannot be read.
std::optional<std::string> loadOptionalString(std::string_view assetKey);

}  // namespace AssetReader
}  // namespace quorvane
