// Loading the catalogues: all nine sample files read, decrypted and parsed, as at sign-in,
// and the decryption and parsing of the largest file on its own.
#include <benchmark/benchmark.h>

#include "models/v_belt_data.h"
#include "provider/asset_reader.h"
#include "provider/belt_data_provider.h"
#include "provider/catalogue_release.h"
#include "provider/encrypted_file_provider.h"
#include "support/test_assets.h"

namespace {

using namespace quorvane;

void BM_LoadAllNineCatalogues(benchmark::State& state) {
  AssetReader::setAssetRoot(test_support::sampleAssetDir());
  const std::string key = test_support::sampleCatalogueKey();
  for (auto _ : state) {
    BeltDataProvider::instance().loadAssetData(key);
  }
}
BENCHMARK(BM_LoadAllNineCatalogues)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DecryptAndParseOneFile(benchmark::State& state) {
  AssetReader::setAssetRoot(test_support::sampleAssetDir());
  const std::string key = test_support::sampleCatalogueKey();
  EncryptedFileProvider file;
  file.loadContent(CatalogueRelease::assetKey(FileType::dravik));
  const std::string iv(CatalogueRelease::initialisationVector(FileType::dravik));
  for (auto _ : state) {
    VBeltData data = vBeltDataFromJson(file.getContents(key, iv));
    benchmark::DoNotOptimize(data);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(file.content->size()));
}
BENCHMARK(BM_DecryptAndParseOneFile)->Unit(benchmark::kMicrosecond);

}  // namespace
