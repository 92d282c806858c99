// Keys of box records: integers (automatic or given) and texts, in one total order.
#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <variant>
#include <vector>

namespace object_store {

// Order: every integer key before every text key; integers ascending; texts by their bytes
// (unsigned, shorter prefix first). The encoded form sorts the same way byte by byte.
class Key {
 public:
  Key(int value) : value_(std::int64_t{value}) {}
  Key(std::int64_t value) : value_(value) {}
  Key(std::string value) : value_(std::move(value)) {}
  Key(const char* value) : value_(std::string(value)) {}

  bool isInt() const { return std::holds_alternative<std::int64_t>(value_); }
  std::int64_t intValue() const { return std::get<std::int64_t>(value_); }
  const std::string& textValue() const { return std::get<std::string>(value_); }

  // Order-preserving bytes: 0x00 and the integer big-endian with the sign bit flipped, or 0x01
  // and the text's bytes.
  std::vector<std::uint8_t> encoded() const;
  // Throws FormatError on bytes that no key encodes to.
  static Key decode(const std::vector<std::uint8_t>& bytes);

  std::strong_ordering operator<=>(const Key& other) const;
  bool operator==(const Key& other) const { return value_ == other.value_; }

 private:
  std::variant<std::int64_t, std::string> value_;
};

// Byte order of encoded keys. std::less on the vectors would do, but GCC 12 at -O3 takes its
// three-way compare for a memcmp of unbounded length (-Wstringop-overread) and stops the build.
struct EncodedKeyLess {
  bool operator()(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) const {
    const std::size_t common = a.size() < b.size() ? a.size() : b.size();
    const int order = common == 0 ? 0 : std::memcmp(a.data(), b.data(), common);
    return order != 0 ? order < 0 : a.size() < b.size();
  }
};

}  // namespace object_store
