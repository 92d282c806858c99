/*
 * Turns keys into bytes whose unsigned order matches operator<=>, and back. The leading byte tells
 * the two kinds apart and puts integers before texts in both forms.
 */
#include "object_store/key.h"

#include "object_store/store_error.h"

namespace object_store {

std::vector<std::uint8_t> Key::encoded() const {
  std::vector<std::uint8_t> out;
  if (isInt()) {
    out.reserve(9);
    out.push_back(0x00);
    // Without the flipped sign bit negative keys would sort last. Now -1 gives 0x7FFFFFFFFFFFFFFF,
    // just below 0 at 0x8000000000000000.
    const std::uint64_t biased = static_cast<std::uint64_t>(intValue()) ^ (std::uint64_t{1} << 63);
    for (int shift = 56; shift >= 0; shift -= 8) {
      out.push_back(static_cast<std::uint8_t>(biased >> shift));
    }
  } else {
    const std::string& text = textValue();
    out.reserve(1 + text.size());
    out.push_back(0x01);
    out.insert(out.end(), text.begin(), text.end());
  }
  return out;
}

Key Key::decode(const std::vector<std::uint8_t>& bytes) {
  if (!bytes.empty() && bytes[0] == 0x00 && bytes.size() == 9) {
    std::uint64_t biased = 0;
    for (std::size_t i = 1; i < 9; ++i) biased = (biased << 8) | bytes[i];
    return Key(static_cast<std::int64_t>(biased ^ (std::uint64_t{1} << 63)));
  }
  // A text may have any length: the single byte 0x01 is the empty text.
  if (!bytes.empty() && bytes[0] == 0x01) {
    return Key(std::string(bytes.begin() + 1, bytes.end()));
  }
  throw FormatError("Invalid record key.");
}

std::strong_ordering Key::operator<=>(const Key& other) const {
  if (isInt() != other.isInt()) {
    return isInt() ? std::strong_ordering::less : std::strong_ordering::greater;
  }
  if (isInt()) return intValue() <=> other.intValue();
  // std::string compares its chars as unsigned, so bytes from 0x80 up follow ASCII here as in the
  // encoded form.
  const int c = textValue().compare(other.textValue());
  return c < 0 ? std::strong_ordering::less
               : (c > 0 ? std::strong_ordering::greater : std::strong_ordering::equal);
}

}  // namespace object_store
