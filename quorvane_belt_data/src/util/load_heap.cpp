#include "util/load_heap.h"

#include <malloc.h>
#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <string>

namespace quorvane::LoadHeap {

namespace {

constexpr std::size_t kStep = std::size_t{32} << 20;
constexpr std::uintptr_t kHugePage = std::uintptr_t{2} << 20;

struct Range {
  std::uintptr_t begin = 0;
  std::uintptr_t end = 0;
};

// The mapping that holds `address`, extended over the reserved, inaccessible mapping right
// behind it (where a thread's arena grows into); empty when not found.
Range mappingOf(const void* address) {
  const auto at = reinterpret_cast<std::uintptr_t>(address);
  std::ifstream maps("/proc/self/maps");
  std::string line;
  Range found;
  while (std::getline(maps, line)) {
    char* rest = nullptr;
    const std::uintptr_t begin = std::strtoull(line.c_str(), &rest, 16);
    if (rest == nullptr || *rest != '-') continue;
    const std::uintptr_t end = std::strtoull(rest + 1, &rest, 16);
    if (found.end != 0) {
      if (begin == found.end && line.find(" ---p ") != std::string::npos) found.end = end;
      break;
    }
    if (begin <= at && at < end) found = {begin, end};
  }
  return found;
}

}  // namespace

void prepareThisThread() {
  static std::once_flag settings;
  std::call_once(settings, [] {
    mallopt(M_MMAP_THRESHOLD, static_cast<int>(kStep));
    mallopt(M_TOP_PAD, static_cast<int>(kStep));
  });
  // One allocation that the heap's free top cannot hold makes it grow by a whole step now; once
  // freed, the step stays as the heap's free top (the pad keeps it from being trimmed).
  // (Through a volatile pointer: the compiler may drop an allocation that is freed unused.)
  void* volatile step = std::malloc(kStep / 2);
  std::free(step);
  void* probe = std::malloc(64);
  if (probe == nullptr) return;
  const Range heap = mappingOf(probe);
  std::free(probe);
  const std::uintptr_t begin = (heap.begin + kHugePage - 1) & ~(kHugePage - 1);
  const std::uintptr_t end = heap.end & ~(kHugePage - 1);
  if (end > begin) ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

}  // namespace quorvane::LoadHeap
