#include "quorvel_host/utils.h"

#include <cstddef>
#include <string_view>

namespace quorvane {

namespace {

bool isValidUtf8(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    if (lead < 0x80) {
      ++i;
      continue;
    }
    // Sequence length, payload bits of the lead byte and the smallest code point that needs
    // this many bytes (anything smaller is an overlong form).
    std::size_t length = 0;
    char32_t codePoint = 0;
    char32_t minimum = 0;
    if ((lead & 0xE0) == 0xC0) {
      length = 2;
      codePoint = lead & 0x1F;
      minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
      length = 3;
      codePoint = lead & 0x0F;
      minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
      length = 4;
      codePoint = lead & 0x07;
      minimum = 0x10000;
    } else {
      return false;
    }
    if (text.size() - i < length) return false;
    for (std::size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      codePoint = (codePoint << 6) | (next & 0x3F);
    }
    if (codePoint < minimum || codePoint > 0x10FFFF) return false;
    if (codePoint >= 0xD800 && codePoint <= 0xDFFF) return false;
    i += length;
  }
  return true;
}

}  // namespace

std::string utf8FromArgument(const char* text) {
  if (text == nullptr) return {};
  std::string_view view(text);
  return isValidUtf8(view) ? std::string(view) : std::string();
}

std::vector<std::string> commandLineArgumentsUtf8(int argc, const char* const* argv) {
  std::vector<std::string> arguments;
  if (argv == nullptr || argc <= 0) return arguments;
  for (int i = 1; i < argc; ++i) arguments.push_back(utf8FromArgument(argv[i]));
  return arguments;
}

}  // namespace quorvane
