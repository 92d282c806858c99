// The calculation driver's whole run on the new-design example, as a process: start, catalogue
// load, calculation over every requested type, report data and the JSON response. Wall time per
// run, and the largest resident set of a run (kB) as a counter; beside it the runs of requests
// the driver refuses (a repeated key, too deep, too large).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>

#include "support/test_assets.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

// The example request pointed at the build's packed samples, written to a temporary file.
fs::path exampleRequestFile() {
  std::ifstream in(fs::path(QV_EXAMPLES_DIR) / "new_design.json");
  nlohmann::json request = nlohmann::json::parse(in);
  request["assets"] = quorvane::test_support::sampleAssetDir().string();
  const fs::path path =
      fs::temp_directory_path() / ("qv_bench_drive_calc_" + std::to_string(::getpid()) + ".json");
  std::ofstream(path) << request.dump();
  return path;
}

// Runs the driver once with the file as its standard input; its exit status (-1 when it could
// not be started or did not exit), and its resource use in `usage`.
int runDriver(const fs::path& request, rusage& usage, const fs::path& errors = "/dev/null") {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, request.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  char program[] = QV_DRIVE_CALC_EXECUTABLE;
  char* argv[] = {program, nullptr};
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, program, &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return -1;
  int status = 0;
  if (::wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

// True when the driver refuses the request with exit status 2 and an error line holding
// `reason`: a benchmark of a refusal measures that refusal and no other.
bool refusedFor(const fs::path& request, const std::string& reason) {
  const fs::path errors = request.string() + ".err";
  rusage usage{};
  const int status = runDriver(request, usage, errors);
  std::ifstream in(errors);
  const std::string line{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  fs::remove(errors);
  return status == 2 && line.find(reason) != std::string::npos;
}

void BM_DriveCalcNewDesignExampleProcess(benchmark::State& state) {
  const fs::path request = exampleRequestFile();
  long maxResidentKb = 0;
  for (auto _ : state) {
    rusage usage{};
    if (runDriver(request, usage) != 0) {
      state.SkipWithError("drive_calc failed");
      break;
    }
    maxResidentKb = std::max(maxResidentKb, usage.ru_maxrss);
  }
  state.counters["max_rss_kB"] = static_cast<double>(maxResidentKb);
  fs::remove(request);
}
BENCHMARK(BM_DriveCalcNewDesignExampleProcess)->Unit(benchmark::kMillisecond)->UseRealTime();

// A request whose inputs object has state.range(0) members, the last one a repeat: the driver
// refuses it after the repeated-key check, so the run is the parse and the check (linear in the
// member count).
void BM_DriveCalcRepeatedKeyCheckProcess(benchmark::State& state) {
  std::ifstream in(fs::path(QV_EXAMPLES_DIR) / "new_design.json");
  std::string text = nlohmann::json::parse(in).dump();
  std::string members;
  for (std::int64_t i = 0; i < state.range(0); ++i) members += "\"m" + std::to_string(i) + "\":0,";
  const std::string inputs = "\"inputs\":{";
  text.insert(text.find(inputs) + inputs.size(), members + "\"m0\":1,");
  const fs::path request =
      fs::temp_directory_path() / ("qv_bench_drive_calc_keys_" + std::to_string(::getpid()));
  std::ofstream(request) << text;
  if (!refusedFor(request, "field inputs.m0 is given more than once")) {
    state.SkipWithError("drive_calc did not refuse the repeated key");
  }
  for (auto _ : state) {
    rusage usage{};
    // Status 2: the request was refused as bad input, as it must be.
    if (runDriver(request, usage) != 2) {
      state.SkipWithError("drive_calc did not refuse the repeated key");
      break;
    }
  }
  fs::remove(request);
}
BENCHMARK(BM_DriveCalcRepeatedKeyCheckProcess)
    ->Arg(80000)
    ->Arg(160000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// A request of state.range(0) nested objects (6 bytes a level): the driver refuses it for its
// depth before parsing it, so the run is one pass over the text, and its largest resident set
// (kB) stays that of a small request.
void BM_DriveCalcDeepRequestRefusedProcess(benchmark::State& state) {
  const auto levels = static_cast<std::size_t>(state.range(0));
  std::string text;
  for (std::size_t i = 0; i < levels; ++i) text += "{\"a\":";
  text += "1" + std::string(levels, '}');
  const fs::path request =
      fs::temp_directory_path() / ("qv_bench_drive_calc_deep_" + std::to_string(::getpid()));
  std::ofstream(request) << text;
  if (!refusedFor(request, "request nests deeper than")) {
    state.SkipWithError("drive_calc did not refuse the deep request for its depth");
  }
  long maxResidentKb = 0;
  for (auto _ : state) {
    rusage usage{};
    // Status 2: the request was refused as bad input, as it must be.
    if (runDriver(request, usage) != 2) {
      state.SkipWithError("drive_calc did not refuse the deep request");
      break;
    }
    maxResidentKb = std::max(maxResidentKb, usage.ru_maxrss);
  }
  state.counters["max_rss_kB"] = static_cast<double>(maxResidentKb);
  fs::remove(request);
}
BENCHMARK(BM_DriveCalcDeepRequestRefusedProcess)
    ->Arg(40000)
    ->Arg(200000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// A request of state.range(0) MB, a list of zeros: the driver refuses it for its size having
// read no more than its bound, so the run and its largest resident set (kB) stay those of a
// small request whatever the size.
void BM_DriveCalcLargeRequestRefusedProcess(benchmark::State& state) {
  const fs::path request =
      fs::temp_directory_path() / ("qv_bench_drive_calc_large_" + std::to_string(::getpid()));
  {
    const auto bytes = static_cast<std::size_t>(state.range(0)) * 1000000;
    std::string zeros(1000000, '0');
    for (std::size_t i = 1; i < zeros.size(); i += 2) zeros[i] = ',';
    std::ofstream out(request, std::ios::binary);
    out << '[';
    for (std::size_t written = 1; written + zeros.size() < bytes; written += zeros.size()) {
      out << zeros;
    }
    out << "0]";
  }
  if (!refusedFor(request, "request is larger than")) {
    state.SkipWithError("drive_calc did not refuse the large request for its size");
  }
  long maxResidentKb = 0;
  for (auto _ : state) {
    rusage usage{};
    // Status 2: the request was refused as bad input, as it must be.
    if (runDriver(request, usage) != 2) {
      state.SkipWithError("drive_calc did not refuse the large request");
      break;
    }
    maxResidentKb = std::max(maxResidentKb, usage.ru_maxrss);
  }
  state.counters["max_rss_kB"] = static_cast<double>(maxResidentKb);
  fs::remove(request);
}
BENCHMARK(BM_DriveCalcLargeRequestRefusedProcess)
    ->Arg(20)
    ->Arg(200)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
