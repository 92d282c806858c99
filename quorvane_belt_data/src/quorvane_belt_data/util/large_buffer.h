#pragma once

// Memory for one large byte buffer that is written before it is read (a decrypted catalogue):
// mapped on its own, aligned to 2 MiB and advised for huge pages (all but a tail shorter than
// 1 MiB), so that first writes cost a fault per 2 MiB rather than one per 4 KiB page (several
// microseconds each on a virtual machine), and never zero-filled by the program. Reused from
// file to file by its owner.

#include <cstddef>
#include <string_view>

namespace quorvane {

class LargeBuffer {
 public:
  LargeBuffer() = default;
  LargeBuffer(const LargeBuffer&) = delete;
  LargeBuffer& operator=(const LargeBuffer&) = delete;
  LargeBuffer(LargeBuffer&& other) noexcept;
  LargeBuffer& operator=(LargeBuffer&& other) noexcept;
  ~LargeBuffer();

  char* data() { return data_; }
  const char* data() const { return data_; }
  std::size_t size() const { return size_; }
  std::size_t capacity() const { return capacity_; }
  std::string_view view() const { return {data_, size_}; }

  // Room for at least `capacity` bytes; the bytes held are kept. Throws std::bad_alloc.
  void reserve(std::size_t capacity);
  // Sets the size; bytes beyond the old size are not initialised. Grows like reserve.
  void resize(std::size_t size);

 private:
  void release();

  char* data_ = nullptr;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
  std::size_t mappedSize_ = 0;
};

}  // namespace quorvane
