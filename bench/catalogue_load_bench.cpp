// Loading the catalogues: all nine sample files read, decrypted and parsed, as at sign-in (again
// in one process, and cold: the first load of a fresh process), and the decryption and parsing
// of the largest file on its own.
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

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

// Each iteration forks a process that loads the catalogues once and exits: its heap and the
// threads' arenas start empty, as at sign-in. The time includes the fork and the exit.
void BM_LoadAllNineCataloguesCold(benchmark::State& state) {
  AssetReader::setAssetRoot(test_support::sampleAssetDir());
  const std::string key = test_support::sampleCatalogueKey();
  for (auto _ : state) {
    const pid_t child = ::fork();
    if (child == 0) {
      int status = 0;
      try {
        BeltDataProvider::instance().loadAssetData(key);
      } catch (...) {
        status = 1;
      }
      ::_exit(status);
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0) {
      state.SkipWithError("the loading process failed");
      break;
    }
  }
}
BENCHMARK(BM_LoadAllNineCataloguesCold)->Unit(benchmark::kMillisecond)->UseRealTime();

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
