#pragma once

// What a catalogue release fixes besides the files themselves: where the files live among the
// package assets and the initialisation vector of each file. The library and the catalogue
// packer both read these, so a packed file always decrypts with the vector it was packed with.

#include <filesystem>
#include <string>
#include <string_view>

#include "quorvane_belt_data/provider/file_type.h"

namespace quorvane::CatalogueRelease {

// Asset-key prefix of the belt data package's assets.
inline constexpr std::string_view assetFolder = "packages/quorvane_belt_data/assets/";

// Asset key of a catalogue file: assetFolder followed by its file name.
std::string assetKey(FileType type);

// The file's 16-byte initialisation vector as standard base64 text.
std::string_view initialisationVector(FileType type);

// Reads a catalogue key from a settings file (development builds and tests): the first line
// that is neither empty nor starts with '#', without its line break. Throws
// std::runtime_error when the file cannot be read or holds no such line.
std::string readKeySetting(const std::filesystem::path& file);

}  // namespace quorvane::CatalogueRelease
