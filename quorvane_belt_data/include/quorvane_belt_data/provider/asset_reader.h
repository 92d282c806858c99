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

// An asset's bytes mapped read-only into memory, with no copy; unmapped when destroyed.
class MappedAsset {
 public:
  MappedAsset() = default;
  MappedAsset(const MappedAsset&) = delete;
  MappedAsset& operator=(const MappedAsset&) = delete;
  ~MappedAsset();

  std::string_view bytes() const { return {data_, size_}; }

 private:
  friend MappedAsset mapAsset(std::string_view assetKey);
  MappedAsset(const char* data, std::size_t size) : data_(data), size_(size) {}

  const char* data_ = nullptr;
  std::size_t size_ = 0;
};

// The asset with that key mapped; throws AssetReadError as loadString does.
MappedAsset mapAsset(std::string_view assetKey);

// An asset opened for reading in pieces, so that a large file never needs to be in memory whole.
class AssetFile {
 public:
  // Throws AssetReadError as loadString does.
  explicit AssetFile(std::string_view assetKey);
  AssetFile(const AssetFile&) = delete;
  AssetFile& operator=(const AssetFile&) = delete;
  ~AssetFile();

  // The size when opened.
  std::size_t size() const { return size_; }
  // Reads up to `room` bytes to `out` and returns the count, 0 at the end; throws AssetReadError.
  std::size_t read(char* out, std::size_t room);

 private:
  std::string key_;
  int file_ = -1;
  std::size_t size_ = 0;
};

// Makes the pages of a fresh buffer present with one call: on a virtual machine each first
// touch of a page is a fault costing tens of microseconds. Where that is not supported the
// pages fault in as they are written.
void prefault(char* data, std::size_t size);

}  // namespace AssetReader
}  // namespace quorvane
