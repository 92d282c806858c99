#pragma once

// Sample catalogues with test-specific changes: the plain sources of the repository's catalogue/
// folder are edited, packed with the development key into a temporary asset folder and loaded
// into the provider.
//
//   TempDir dir;
//   loadEditedCatalogues(dir, [](FileType type, nlohmann::json& source) { ... });

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>

#include "quorvane_belt_data/provider/asset_reader.h"
#include "quorvane_belt_data/provider/belt_data_provider.h"
#include "quorvane_belt_data/provider/catalogue_cipher.h"
#include "quorvane_belt_data/provider/catalogue_release.h"
#include "quorvane_belt_data/provider/file_type.h"
#include "support/temp_dir.h"
#include "support/test_assets.h"

namespace quorvane::test_support {

using CatalogueEdit = std::function<void(FileType type, nlohmann::json& source)>;

inline std::filesystem::path catalogueSourceDir() {
  return QV_CATALOGUE_SOURCE_DIR;
}

inline void loadEditedCatalogues(const TempDir& dir, const CatalogueEdit& edit) {
  const std::string key = sampleCatalogueKey();
  for (FileType type : allFileTypes) {
    const std::filesystem::path source =
        catalogueSourceDir() / (std::string(fileTypeName(type)) + ".json");
    std::ifstream in(source, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + source.string());
    nlohmann::json json = nlohmann::json::parse(
        std::string{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()});
    if (edit) edit(type, json);
    const std::string packed = CatalogueCipher::encryptFile(
        json.dump(), key, CatalogueRelease::initialisationVector(type));
    dir.write(CatalogueRelease::assetKey(type), packed);
  }
  AssetReader::setAssetRoot(dir.path());
  BeltDataProvider::instance().loadAssetData(key);
}

// Sets one cell of every row of `table` whose "Section" is `section`.
inline void setCell(nlohmann::json& source, const std::string& table, const std::string& section,
                    const std::string& column, const std::string& value) {
  for (auto& row : source.at(table)) {
    if (row.value("Section", "") == section) row[column] = value;
  }
}

}  // namespace quorvane::test_support
