// Loading the catalogues: all nine sample files read, decrypted and parsed, as at sign-in (again
// in one process, and cold: the only load of a fresh process), and the decryption and parsing
// of the largest file on its own (from a loaded text, read whole into a buffer, and read in
// pieces as the load reads it), and the reading of its decrypted text into rows alone.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "quorvane_belt_data/models/catalogue_stream_reader.h"
#include "quorvane_belt_data/models/v_belt_data.h"
#include "quorvane_belt_data/provider/asset_reader.h"
#include "quorvane_belt_data/provider/belt_data_provider.h"
#include "quorvane_belt_data/provider/catalogue_cipher.h"
#include "quorvane_belt_data/provider/catalogue_release.h"
#include "quorvane_belt_data/provider/encrypted_file_provider.h"
#include "quorvane_belt_data/util/large_buffer.h"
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

// A copy of this program started with QV_BENCH_COLD_LOAD set loads the catalogues once, before
// main, and exits: the cold load of a fresh process (its time includes the process start).
// With the value 0 it exits at once: the process start alone, to subtract. With "threads:N" it
// loads on N threads instead of the default number.
[[maybe_unused]] const bool kColdLoadChild = [] {
  const char* mode = std::getenv("QV_BENCH_COLD_LOAD");
  if (mode == nullptr) return false;
  int status = 0;
  if (std::string_view(mode) == "0") std::_Exit(status);
  try {
    LoadOptions options;
    if (std::string_view(mode).starts_with("threads:")) {
      options.threads = static_cast<unsigned>(std::atoi(mode + 8));
    }
    AssetReader::setAssetRoot(test_support::sampleAssetDir());
    BeltDataProvider::instance().loadAssetData(test_support::sampleCatalogueKey(), options);
  } catch (...) {
    status = 1;
  }
  std::_Exit(status);
}();

void runColdChild(benchmark::State& state, const char* mode) {
  char program[] = "/proc/self/exe";
  char* argv[] = {program, nullptr};
  std::string variable = std::string("QV_BENCH_COLD_LOAD=") + mode;
  char* env[] = {variable.data(), nullptr};
  for (auto _ : state) {
    pid_t child = 0;
    int status = 0;
    if (posix_spawn(&child, program, nullptr, nullptr, argv, env) != 0 ||
        ::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      state.SkipWithError("the loading process failed");
      break;
    }
  }
}
void BM_LoadAllNineCataloguesCold(benchmark::State& state) {
  runColdChild(state, "1");
}
BENCHMARK(BM_LoadAllNineCataloguesCold)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ColdLoadProcessStartOnly(benchmark::State& state) {
  runColdChild(state, "0");
}
BENCHMARK(BM_ColdLoadProcessStartOnly)->Unit(benchmark::kMillisecond)->UseRealTime();

// The cold load on a given number of loading threads (the default is two).
void BM_LoadAllNineCataloguesColdOnThreads(benchmark::State& state) {
  const std::string mode = "threads:" + std::to_string(state.range(0));
  runColdChild(state, mode.c_str());
}
BENCHMARK(BM_LoadAllNineCataloguesColdOnThreads)
    ->ArgName("threads")
    ->DenseRange(1, 3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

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

// The token reader and row building alone, over the largest file's decrypted text: read whole,
// and handed over in pieces of the size the load decrypts at a time.
class TextInPieces : public CatalogueTextSource {
 public:
  explicit TextInPieces(std::string_view text) : text_(text) {}
  std::size_t read(char* out, std::size_t room) override {
    const std::size_t count = std::min({kPiece, room, text_.size() - at_});
    std::memcpy(out, text_.data() + at_, count);
    at_ += count;
    return count;
  }
  bool complete() const override { return at_ == text_.size(); }

 private:
  static constexpr std::size_t kPiece = std::size_t{32} << 10;
  std::string_view text_;
  std::size_t at_ = 0;
};

std::string largestFileText() {
  AssetReader::setAssetRoot(test_support::sampleAssetDir());
  EncryptedFileProvider file;
  file.loadContent(CatalogueRelease::assetKey(FileType::dravik));
  return file.takeContents(test_support::sampleCatalogueKey(),
                           CatalogueRelease::initialisationVector(FileType::dravik));
}

void BM_ReadLargestFileRows(benchmark::State& state) {
  const std::string text = largestFileText();
  for (auto _ : state) {
    VBeltData data = vBeltDataFromJson(text);
    benchmark::DoNotOptimize(data);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_ReadLargestFileRows)->Unit(benchmark::kMicrosecond);

void BM_ReadLargestFileRowsInPieces(benchmark::State& state) {
  const std::string text = largestFileText();
  for (auto _ : state) {
    TextInPieces pieces(text);
    std::optional<VBeltData> data = vBeltDataFromPieces(pieces);
    if (!data) state.SkipWithError("the text was not read in pieces");
    benchmark::DoNotOptimize(data);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_ReadLargestFileRowsInPieces)->Unit(benchmark::kMicrosecond);

// The same file as the load reads it: in pieces from disk (digest and base64 in one pass) into a
// buffer reused from run to run, then parsed.
void BM_ReadDecryptAndParseOneFile(benchmark::State& state) {
  AssetReader::setAssetRoot(test_support::sampleAssetDir());
  const std::string key = test_support::sampleCatalogueKey();
  const std::string asset = CatalogueRelease::assetKey(FileType::dravik);
  const std::string iv(CatalogueRelease::initialisationVector(FileType::dravik));
  LargeBuffer buffer;
  for (auto _ : state) {
    VBeltData data =
        vBeltDataFromJson(EncryptedFileProvider().readContentsInto(asset, key, iv, buffer));
    benchmark::DoNotOptimize(data);
  }
}
BENCHMARK(BM_ReadDecryptAndParseOneFile)->Unit(benchmark::kMicrosecond);

// The same file as the load now reads it: decrypted and parsed in pieces, the whole text never
// in memory; with the argument 1, read, hashed and decrypted ahead on a helper thread while the
// calling thread parses.
void BM_ReadAndParseOneFileInPieces(benchmark::State& state) {
  AssetReader::setAssetRoot(test_support::sampleAssetDir());
  const std::string key = test_support::sampleCatalogueKey();
  const std::string asset = CatalogueRelease::assetKey(FileType::dravik);
  const std::string iv(CatalogueRelease::initialisationVector(FileType::dravik));
  const std::size_t aheadFrom = state.range(0) != 0 ? 0 : EncryptedFilePieces::kNeverAhead;
  LargeBuffer buffer;  // reused from run to run, as a loading thread reuses it
  for (auto _ : state) {
    EncryptedFilePieces pieces(asset, key, iv, EncryptedFilePieces::kPiece, aheadFrom, &buffer);
    std::optional<VBeltData> data = vBeltDataFromPieces(pieces);
    if (!data) state.SkipWithError("the file was not read in pieces");
    benchmark::DoNotOptimize(data);
  }
}
BENCHMARK(BM_ReadAndParseOneFileInPieces)
    ->ArgName("ahead")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

// The base64 text of the largest file, decoded by the load's decoder and by its one group at a
// time loop.
template <std::string (*decode)(std::string_view)>
void BM_Base64DecodeLargestFile(benchmark::State& state) {
  AssetReader::setAssetRoot(test_support::sampleAssetDir());
  EncryptedFileProvider file;
  file.loadContent(CatalogueRelease::assetKey(FileType::dravik));
  const std::string_view text = *file.content;
  for (auto _ : state) {
    std::string bytes = decode(text);
    benchmark::DoNotOptimize(bytes);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_Base64DecodeLargestFile<CatalogueCipher::base64Decode>)
    ->Name("BM_Base64DecodeLargestFile")
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Base64DecodeLargestFile<CatalogueCipher::base64DecodeScalar>)
    ->Name("BM_Base64DecodeLargestFileScalar")
    ->Unit(benchmark::kMicrosecond);

}  // namespace
