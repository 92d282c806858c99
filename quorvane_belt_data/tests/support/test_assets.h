#pragma once

// The packed sample catalogues of the build tree, for tests and benchmarks. Targets get
// QV_SAMPLE_ASSET_DIR and QV_SAMPLE_KEY_FILE from qv_use_sample_catalogues() in CMake.
//
//   quorvane::test_support::loadSampleCatalogues();   // all nine catalogues are loaded

#include <filesystem>
#include <string>

#include "quorvane_belt_data/provider/asset_reader.h"
#include "quorvane_belt_data/provider/belt_data_provider.h"
#include "quorvane_belt_data/provider/catalogue_release.h"

namespace quorvane::test_support {

// Asset root of the packed samples (asset keys resolve below it).
inline std::filesystem::path sampleAssetDir() {
  return QV_SAMPLE_ASSET_DIR;
}

// The development key the samples are packed with.
inline std::string sampleCatalogueKey() {
  return CatalogueRelease::readKeySetting(QV_SAMPLE_KEY_FILE);
}

// Points the asset reader at the samples and loads all nine catalogues into the provider.
inline void loadSampleCatalogues() {
  AssetReader::setAssetRoot(sampleAssetDir());
  BeltDataProvider::instance().loadAssetData(sampleCatalogueKey());
}

}  // namespace quorvane::test_support
