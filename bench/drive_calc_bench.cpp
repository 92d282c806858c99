// The calculation driver's whole run on the new-design example, as a process: start, catalogue
// load, calculation over every requested type, report data and the JSON response. Wall time per
// run, and the largest resident set of a run (kB) as a counter.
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

void BM_DriveCalcNewDesignExampleProcess(benchmark::State& state) {
  const fs::path request = exampleRequestFile();
  long maxResidentKb = 0;
  for (auto _ : state) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, request.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    char program[] = QV_DRIVE_CALC_EXECUTABLE;
    char* argv[] = {program, nullptr};
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
      state.SkipWithError("cannot start drive_calc");
      break;
    }
    int status = 0;
    rusage usage{};
    if (::wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      state.SkipWithError("drive_calc failed");
      break;
    }
    maxResidentKb = std::max(maxResidentKb, usage.ru_maxrss);
  }
  state.counters["max_rss_kB"] = static_cast<double>(maxResidentKb);
  fs::remove(request);
}
BENCHMARK(BM_DriveCalcNewDesignExampleProcess)->Unit(benchmark::kMillisecond)->UseRealTime();

// A request whose drive object has state.range(0) members, the last one a repeat: the driver
// refuses it after the repeated-key check, so the run is the parse and the check (linear in the
// member count).
void BM_DriveCalcRepeatedKeyCheckProcess(benchmark::State& state) {
  std::ifstream in(fs::path(QV_EXAMPLES_DIR) / "new_design.json");
  std::string text = nlohmann::json::parse(in).dump();
  std::string members;
  for (std::int64_t i = 0; i < state.range(0); ++i) members += "\"m" + std::to_string(i) + "\":0,";
  text.insert(text.find("\"drive\":{") + 9, members + "\"m0\":1,");
  const fs::path request =
      fs::temp_directory_path() / ("qv_bench_drive_calc_keys_" + std::to_string(::getpid()));
  std::ofstream(request) << text;
  for (auto _ : state) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, request.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    char program[] = QV_DRIVE_CALC_EXECUTABLE;
    char* argv[] = {program, nullptr};
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
      state.SkipWithError("cannot start drive_calc");
      break;
    }
    int status = 0;
    // Status 2: the request was refused as bad input, as it must be.
    if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 2) {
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
  long maxResidentKb = 0;
  for (auto _ : state) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, request.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    char program[] = QV_DRIVE_CALC_EXECUTABLE;
    char* argv[] = {program, nullptr};
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
      state.SkipWithError("cannot start drive_calc");
      break;
    }
    int status = 0;
    rusage usage{};
    // Status 2: the request was refused as bad input, as it must be.
    if (::wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 2) {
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

}  // namespace
