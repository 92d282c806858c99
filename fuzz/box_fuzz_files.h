// The files the box fuzz targets work in: one folder a process, emptied by the target per input.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace box_fuzz {

namespace fs = std::filesystem;

// The saved-projects box's name, as the application gives it.
inline const char* const kName = "drive_history_u1";

// This process's folder, named after `target`; memory-backed where there is one, since every
// write of the store is synced to its file. It goes when the process ends, so runs leave nothing
// in memory behind them.
inline const fs::path& folder(const char* target) {
  static const fs::path path = [target] {
    std::error_code ec;
    const fs::path base =
        fs::is_directory("/dev/shm", ec) ? fs::path("/dev/shm") : fs::temp_directory_path();
    fs::path made = base / ("qv_" + std::string(target) + "_" + std::to_string(::getpid()));
    fs::create_directories(made);
    return made;
  }();
  static const int removedAtExit = std::atexit([] {
    std::error_code ec;
    fs::remove_all(path, ec);
  });
  (void)removedAtExit;
  return path;
}

inline std::string bytesOf(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace box_fuzz
