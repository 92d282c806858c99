#include "object_store/box_disk.h"

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>
#include <utility>
#include <vector>

#include "object_store/box_file.h"
#include "object_store/sqlite_access.h"
#include "object_store/store_error.h"

namespace object_store {

namespace {

// The start time of the process (clock ticks after boot, /proc/<pid>/stat field 22); none when
// there is no such process. Told apart from a later process given the same id.
std::optional<std::string> processStartTime(const std::string& pid) {
  std::ifstream in("/proc/" + pid + "/stat");
  std::string stat;
  if (!in || !std::getline(in, stat)) return std::nullopt;
  // The command name (field 2) may hold spaces and parentheses: fields are counted after its
  // closing one.
  const auto close = stat.rfind(')');
  if (close == std::string::npos) return std::nullopt;
  std::istringstream fields(stat.substr(close + 1));
  std::string field;
  for (int index = 3; index <= 22 && fields >> field; ++index) {
    if (index == 22) return field;
  }
  return std::nullopt;
}

std::string ownMark() {
  const std::string pid = std::to_string(::getpid());
  return pid + "." + processStartTime(pid).value_or("0");
}

bool allDigits(std::string_view text) {
  if (text.empty()) return false;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

bool isTemplateText(std::string_view text) {
  if (text.size() != 6) return false;
  for (const char c : text) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (!plain) return false;
  }
  return true;
}

// Whether the scratch file whose name continues with `rest` after "<box><tag>" was left by a
// process that has ended; none when `rest` is no scratch name.
std::optional<bool> scratchIsDead(std::string_view rest) {
  for (const char* suffix : kSideSuffixes) {
    const std::string_view side(suffix);
    if (!side.empty() && rest.size() > side.size() && rest.ends_with(side)) {
      rest.remove_suffix(side.size());
      break;
    }
  }
  if (rest.size() < 7 || rest[rest.size() - 7] != '-') {
    // Made before names carried their creator: only the template's six characters. The
    // application runs once per user's data, so its creator ended long ago.
    if (isTemplateText(rest)) return true;
    return std::nullopt;
  }
  if (!isTemplateText(rest.substr(rest.size() - 6))) return std::nullopt;
  const std::string_view mark = rest.substr(0, rest.size() - 7);
  const auto dot = mark.find('.');
  if (dot == std::string_view::npos) return std::nullopt;
  const std::string pid(mark.substr(0, dot));
  const std::string_view start = mark.substr(dot + 1);
  if (!allDigits(pid) || !allDigits(start)) return std::nullopt;
  const auto running = processStartTime(pid);
  return !running || *running != start;
}

}  // namespace

std::filesystem::path asideName(const std::filesystem::path& path) {
  std::error_code ec;
  for (int n = 1; n <= 1000; ++n) {
    const std::string aside = path.string() + kAsideTag + std::to_string(n);
    bool taken = boxFileExists(recoveredName(path, aside));
    for (const char* suffix : kSideSuffixes) {
      taken = taken || std::filesystem::exists(aside + suffix, ec) || ec;
    }
    if (!taken) return aside;
  }
  throw StoreError(StoreError::Kind::io,
                   "No free name to set " + path.filename().string() + " aside beside it.");
}

int renameNoReplace(const std::filesystem::path& from, const std::filesystem::path& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return errno;
  if (::link(from.c_str(), to.c_str()) != 0) return errno;
  ::unlink(from.c_str());
  return 0;
}

void syncFolder(const std::filesystem::path& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

std::filesystem::path uniqueScratch(const std::filesystem::path& path, const std::string& name,
                                    const char* tag) {
  std::string pattern = path.string() + tag + ownMark() + "-XXXXXX";
  const int fd = ::mkstemp(pattern.data());
  if (fd < 0) throw ioFailure(errno, "Box \"" + name + "\" has no scratch file");
  ::close(fd);
  return pattern;
}

void removeScratch(const std::filesystem::path& scratch) {
  std::error_code ec;
  for (const char* suffix : kSideSuffixes) {
    std::filesystem::remove(scratch.string() + suffix, ec);
  }
}

std::filesystem::path recoveredName(const std::filesystem::path& path,
                                    const std::filesystem::path& aside) {
  const std::size_t number = path.string().size() + std::strlen(kAsideTag);
  return path.string() + kRecoveredTag + aside.string().substr(number);
}

std::filesystem::path finishRecovery(const std::filesystem::path& path,
                                     const std::filesystem::path& recovered,
                                     const std::filesystem::path& aside, const std::string& name) {
  std::filesystem::path target = aside;
  // What this call moved and where it is now, to be moved back should a move fail.
  std::vector<std::pair<std::string, std::filesystem::path>> moved;
  const auto undo = [&] {
    for (auto it = moved.rbegin(); it != moved.rend(); ++it) {
      renameNoReplace(it->second, path.string() + it->first);
    }
  };
  // The side files first: a box file never stands without its log.
  for (const char* suffix : {"-journal", "-wal", "-shm", ""}) {
    const std::string from = path.string() + suffix;
    if (!boxFileExists(from)) continue;
    int error = renameNoReplace(from, target.string() + suffix);
    if (error == EEXIST) {
      // A file of another's took the name meanwhile (a log another program left, a copy a sync
      // tool made): what this call moved and the rest go together under the next free name, so
      // that a decided recovery always ends.
      try {
        target = asideName(path);
      } catch (...) {
        undo();
        throw;
      }
      for (auto& [done, at] : moved) {
        const std::filesystem::path there = target.string() + done;
        if (renameNoReplace(at, there) == 0) at = there;
      }
      error = renameNoReplace(from, target.string() + suffix);
    }
    if (error != 0) {
      undo();
      throw ioFailure(error, "Box \"" + name + "\" cannot be set aside");
    }
    moved.emplace_back(suffix, target.string() + suffix);
  }
  const int error = renameNoReplace(recovered, path);
  if (error != 0) {
    undo();
    throw ioFailure(error, "Box \"" + name + "\" could not be replaced");
  }
  syncFolder(path.parent_path());
  return target;
}

void settleLeftovers(const std::filesystem::path& path, const std::string& name) {
  const std::string box = path.filename().string();
  std::error_code ec;
  // A recovered box under its own name was complete before anything else moved, and the
  // damaged file is kept: once decided, a recovery is finished whenever its process ended.
  const std::string recoveredPrefix = box + kRecoveredTag;
  std::vector<int> recovered;
  std::vector<std::filesystem::path> dead;
  for (std::filesystem::directory_iterator it(path.parent_path(), ec), end; !ec && it != end;
       it.increment(ec)) {
    const std::string file = it->path().filename().string();
    if (file.size() > recoveredPrefix.size() && file.starts_with(recoveredPrefix)) {
      int n = 0;
      const char* last = file.data() + file.size();
      std::error_code typeError;
      if (std::from_chars(file.data() + recoveredPrefix.size(), last, n).ptr == last &&
          it->symlink_status(typeError).type() == std::filesystem::file_type::regular) {
        recovered.push_back(n);
      }
    }
    for (const char* tag : {kNewScratchTag, kCheckScratchTag}) {
      const std::string prefix = box + tag;
      if (file.size() > prefix.size() && file.starts_with(prefix) &&
          scratchIsDead(std::string_view(file).substr(prefix.size())).value_or(false)) {
        dead.push_back(it->path());
      }
    }
  }
  std::sort(recovered.begin(), recovered.end());
  for (const int n : recovered) {
    const std::filesystem::path aside = path.string() + kAsideTag + std::to_string(n);
    finishRecovery(path, recoveredName(path, aside), aside, name);
  }
  for (const auto& file : dead) std::filesystem::remove(file, ec);
}

void setAsideOrphanedSideFiles(const std::filesystem::path& path, const std::string& name) {
  std::error_code ec;
  if (boxFileExists(path)) return;
  std::vector<std::string> found;
  for (const char* suffix : kSideSuffixes) {
    if (*suffix != '\0' && std::filesystem::exists(path.string() + suffix, ec)) {
      found.push_back(suffix);
    }
  }
  if (found.empty()) return;
  const std::filesystem::path aside = asideName(path);
  for (const std::string& suffix : found) {
    std::filesystem::rename(path.string() + suffix, aside.string() + suffix, ec);
    if (ec) {
      throw ioFailure(ec.value(), "Box \"" + name +
                                      "\" could not be created: its old log files cannot be "
                                      "moved aside");
    }
  }
}

std::filesystem::path setAsideFile(const std::filesystem::path& path, const std::string& name) {
  const std::filesystem::path aside = asideName(path);
  std::vector<std::string> moved;
  for (const char* suffix : {"-journal", "-wal", "-shm", ""}) {
    const std::string from = path.string() + suffix;
    std::error_code ec;
    if (*suffix != '\0' && !std::filesystem::exists(from, ec)) continue;
    const int error = renameNoReplace(from, aside.string() + suffix);
    if (error != 0) {
      for (const std::string& back : moved) {
        renameNoReplace(aside.string() + back, path.string() + back);
      }
      throw ioFailure(error, "Box \"" + name + "\" cannot be set aside");
    }
    moved.push_back(suffix);
  }
  syncFolder(path.parent_path());
  return aside;
}

void refuseLinks(const std::filesystem::path& path, const std::string& name) {
  for (const char* suffix : kSideSuffixes) {
    struct stat st {};
    if (::lstat((path.string() + suffix).c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
      const std::string file = path.filename().string() + suffix;
      throw StoreError(
          StoreError::Kind::io,
          "Box \"" + name + "\" is reached through a link (" + file + "); it is not opened.",
          StoreError::IoCause::link, file);
    }
  }
}

bool boxFileExists(const std::filesystem::path& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

bool hasLog(const std::filesystem::path& path) {
  std::error_code ec;
  return std::filesystem::exists(path.string() + "-wal", ec) ||
         std::filesystem::exists(path.string() + "-journal", ec);
}

}  // namespace object_store
