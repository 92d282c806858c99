#include "quorvel/shared/text_limits.h"

#include <algorithm>

namespace quorvel {

std::string_view utf16Prefix(std::string_view utf8, std::size_t units) {
  std::size_t taken = 0;
  std::size_t at = 0;
  while (at < utf8.size()) {
    const auto lead = static_cast<unsigned char>(utf8[at]);
    // The bytes of one character by its lead byte (a stray byte counts alone); only a four-byte
    // character takes two UTF-16 units.
    const std::size_t length = lead < 0xC0   ? 1
                               : lead < 0xE0 ? 2
                               : lead < 0xF0 ? 3
                               : lead < 0xF8 ? 4
                                             : 1;
    const std::size_t width = length == 4 ? 2 : 1;
    if (taken + width > units) break;
    taken += width;
    at = std::min(utf8.size(), at + length);
  }
  return utf8.substr(0, at);
}

}  // namespace quorvel
