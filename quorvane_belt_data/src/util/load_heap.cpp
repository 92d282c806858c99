#include "util/load_heap.h"

#include <malloc.h>
#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>

namespace quorvane::LoadHeap {

namespace {

constexpr std::size_t kStep = std::size_t{32} << 20;
// The allocator's documented default pad.
constexpr std::size_t kDefaultTopPad = std::size_t{128} << 10;
constexpr std::uintptr_t kHugePage = std::uintptr_t{2} << 20;
// Linux's MADV_COLLAPSE (since 6.1), which this C library's headers do not name yet; older
// kernels refuse it and nothing changes.
constexpr int kCollapse = 25;

// Kept reachable, so that leak checkers do not count it.
void* volatile setAside = nullptr;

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
  mallopt(M_MMAP_THRESHOLD, static_cast<int>(kStep));
  mallopt(M_TOP_PAD, static_cast<int>(kStep));
  // One allocation that the heap's free top cannot hold makes it grow by a whole step now; once
  // freed, the step stays as the heap's free top (the pad keeps it from being trimmed).
  // (Through a volatile pointer: the compiler may drop an allocation that is freed unused.)
  void* volatile step = std::malloc(kStep / 2);
  std::free(step);
  // A small allocation shows where the heap's free room starts (held to the end, for the room
  // below it to be set aside behind it).
  const std::unique_ptr<void, void (*)(void*)> probe(std::malloc(64), std::free);
  if (!probe) return;
  const auto at = reinterpret_cast<std::uintptr_t>(probe.get());
  const Range heap = mappingOf(probe.get());
  const std::uintptr_t begin = (heap.begin + kHugePage - 1) & ~(kHugePage - 1);
  const std::uintptr_t end = heap.end & ~(kHugePage - 1);
  if (end <= begin) return;
  if (::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE) != 0) return;
  if (at < begin) {
    // The heap's free room below its first 2 MiB boundary can only have small pages: it is set
    // aside for good (address space only; it is never touched), so rows start on huge pages.
    // This happens once per heap: the next call finds the room above the boundary.
    static std::once_flag once;
    std::call_once(once, [room = begin - at] {
      if (room > 4096) setAside = std::malloc(room - 64);
    });
  } else if (at < begin + kHugePage) {
    // A fresh thread heap has touched its first page, which keeps its first 2 MiB on small
    // pages, each a fault of its own; collapsing makes it one huge page now.
    ::madvise(reinterpret_cast<void*>(begin), kHugePage, kCollapse);
  }
}

void endOfLoad() {
  mallopt(M_TOP_PAD, static_cast<int>(kDefaultTopPad));
}

}  // namespace quorvane::LoadHeap
