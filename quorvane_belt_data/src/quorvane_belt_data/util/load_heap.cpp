#include "quorvane_belt_data/util/load_heap.h"

#include <malloc.h>
#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

// Under AddressSanitizer the allocator is the sanitizer's own: the settings and the advice below
// would not reach it.
#if defined(__SANITIZE_ADDRESS__)
#define QV_SANITIZER_HEAP 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QV_SANITIZER_HEAP 1
#endif
#endif

namespace quorvane::LoadHeap {

namespace {

constexpr std::size_t kStep = std::size_t{32} << 20;
// The allocator's documented default pad.
constexpr std::size_t kDefaultTopPad = std::size_t{128} << 10;
#ifndef QV_SANITIZER_HEAP
constexpr std::uintptr_t kHugePage = std::uintptr_t{2} << 20;

struct Range {
  std::uintptr_t begin = 0;
  std::uintptr_t end = 0;
};

// The mapping that holds `address`, extended over the reserved, inaccessible mapping right
// behind it (where a thread's arena grows into); empty when not found.
Range mappingOf(std::uintptr_t address) {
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
    if (begin <= address && address < end) found = {begin, end};
  }
  return found;
}

// Room set aside for good, one block per heap at most; kept reachable for leak checkers.
std::mutex setAsideMutex;
std::vector<void*> setAside;
#endif

}  // namespace

void prepareThisThread() {
  // Fixed settings end the allocator's adaptive ones for good, so the pair it would reach after
  // freeing a block of the largest mapped size is set: blocks below 32 MiB on the heap, and
  // free room at its top given back beyond 64 MiB.
  mallopt(M_MMAP_THRESHOLD, static_cast<int>(kStep));
  mallopt(M_TRIM_THRESHOLD, static_cast<int>(2 * kStep));
  mallopt(M_TOP_PAD, static_cast<int>(kStep));
#ifndef QV_SANITIZER_HEAP
  // One allocation that the heap's free top cannot hold makes it grow by a whole step now; once
  // freed, the step stays as the heap's free top (the pad keeps it from being trimmed). Its
  // address is where the free top starts. (Through a volatile pointer: the compiler may drop
  // an allocation that is freed unused.)
  void* volatile step = std::malloc(kStep / 2);
  if (step == nullptr) return;
  const auto top = reinterpret_cast<std::uintptr_t>(step);
  std::free(step);
  const Range heap = mappingOf(top);
  const std::uintptr_t begin = (heap.begin + kHugePage - 1) & ~(kHugePage - 1);
  const std::uintptr_t end = heap.end & ~(kHugePage - 1);
  if (end <= begin) return;
  if (::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE) != 0) return;
  // Free room that cannot have huge pages is set aside (address space only; it is never
  // touched), so that rows start on huge pages: the main heap's room below its first 2 MiB
  // boundary, and the first 2 MiB of a fresh thread heap, whose first page the allocator has
  // touched already. This happens once per heap: later calls find the free top above.
  std::uintptr_t usable = 0;
  if (top < begin) {
    usable = begin;
  } else if (heap.begin == begin && top - begin < 4 * 4096) {
    usable = begin + kHugePage;
  }
  if (usable > top + 4096) {
    const std::lock_guard lock(setAsideMutex);
    setAside.push_back(std::malloc(usable - top - 64));
  }
#endif
}

void endOfLoad() {
  mallopt(M_TOP_PAD, static_cast<int>(kDefaultTopPad));
}

void trim() {
  malloc_trim(0);
}

}  // namespace quorvane::LoadHeap
