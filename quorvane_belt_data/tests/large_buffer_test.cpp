#include "quorvane_belt_data/util/large_buffer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>

namespace quorvane {
namespace {

// Growing keeps the bytes held; memory starts on a 2 MiB boundary (what huge pages need); a
// moved-from buffer is empty and the moved-to one owns the bytes.
TEST(LargeBuffer, GrowsKeepingItsBytesOnHugePageBoundaries) {
  LargeBuffer buffer;
  EXPECT_EQ(buffer.size(), 0u);
  EXPECT_TRUE(buffer.view().empty());

  const std::string text = "the first bytes";
  buffer.resize(text.size());
  std::memcpy(buffer.data(), text.data(), text.size());
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(buffer.data()) % (std::uintptr_t{2} << 20), 0u);
  const std::size_t firstCapacity = buffer.capacity();
  EXPECT_GE(firstCapacity, text.size());

  buffer.resize(firstCapacity + 1);  // a new mapping
  EXPECT_GT(buffer.capacity(), firstCapacity);
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(buffer.data()) % (std::uintptr_t{2} << 20), 0u);
  EXPECT_EQ(buffer.view().substr(0, text.size()), text);
  buffer.data()[firstCapacity] = 'x';  // the whole size is writable

  buffer.resize(4);  // shrinking keeps the memory
  EXPECT_EQ(buffer.view(), "the ");
  EXPECT_GT(buffer.capacity(), firstCapacity);

  LargeBuffer moved = std::move(buffer);
  EXPECT_EQ(moved.view(), "the ");
  EXPECT_EQ(buffer.size(), 0u);  // NOLINT(bugprone-use-after-move): the moved-from state
  EXPECT_EQ(buffer.data(), nullptr);
  buffer = std::move(moved);
  EXPECT_EQ(buffer.view(), "the ");
}

}  // namespace
}  // namespace quorvane
