#include "quorvane_belt_data/util/large_buffer.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstring>
#include <new>
#include <utility>

namespace quorvane {

namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;
constexpr std::size_t kPage = 4096;

std::size_t roundUp(std::size_t value, std::size_t step) {
  return (value + step - 1) / step * step;
}

}  // namespace

LargeBuffer::LargeBuffer(LargeBuffer&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)),
      size_(std::exchange(other.size_, 0)),
      capacity_(std::exchange(other.capacity_, 0)),
      mappedSize_(std::exchange(other.mappedSize_, 0)) {}

LargeBuffer& LargeBuffer::operator=(LargeBuffer&& other) noexcept {
  if (this != &other) {
    release();
    data_ = std::exchange(other.data_, nullptr);
    size_ = std::exchange(other.size_, 0);
    capacity_ = std::exchange(other.capacity_, 0);
    mappedSize_ = std::exchange(other.mappedSize_, 0);
  }
  return *this;
}

LargeBuffer::~LargeBuffer() {
  release();
}

void LargeBuffer::release() {
  if (data_ != nullptr) ::munmap(data_, mappedSize_);
  data_ = nullptr;
  size_ = capacity_ = mappedSize_ = 0;
}

void LargeBuffer::reserve(std::size_t capacity) {
  if (capacity <= capacity_) return;
  // Huge pages where they are mostly filled: a short tail stays on small pages rather than
  // clearing a whole 2 MiB for it.
  std::size_t wanted = roundUp(capacity, kPage);
  if (wanted < capacity || wanted > SIZE_MAX - 2 * kHugePage) throw std::bad_alloc();
  if (wanted % kHugePage >= kHugePage / 2) wanted = roundUp(wanted, kHugePage);
  // Mapped over by one huge page so that an aligned start can be cut out of it.
  void* mapped = ::mmap(nullptr, wanted + kHugePage, PROT_READ | PROT_WRITE,
                        MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) throw std::bad_alloc();
  auto* const start = static_cast<char*>(mapped);
  const auto address = reinterpret_cast<std::uintptr_t>(start);
  const std::size_t head = roundUp(address, kHugePage) - address;
  if (head > 0) ::munmap(start, head);
  if (kHugePage - head > 0) ::munmap(start + head + wanted, kHugePage - head);
  char* const aligned = start + head;
  // Where huge pages are not available the advice fails and the pages are ordinary ones.
  const std::size_t huge = wanted - wanted % kHugePage;
  if (huge > 0) ::madvise(aligned, huge, MADV_HUGEPAGE);
  if (size_ > 0) std::memcpy(aligned, data_, size_);
  const std::size_t size = size_;
  release();
  data_ = aligned;
  size_ = size;
  capacity_ = wanted;
  mappedSize_ = wanted;
}

void LargeBuffer::resize(std::size_t size) {
  reserve(size);
  size_ = size;
}

}  // namespace quorvane
