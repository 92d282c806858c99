#pragma once

// Pinned reference rows live in .inc files next to the tests. With QV_REPIN=1 in the
// environment the reference tests rewrite those files from the current results instead of
// comparing (after a deliberate change of the catalogues or the engines); review the diff.
//
//   if (test_support::repinRequested()) { test_support::writePinnedFile("x.inc", text); ... }

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <string_view>

namespace quorvane::test_support {

inline bool repinRequested() {
  const char* value = std::getenv("QV_REPIN");
  return value != nullptr && std::string_view(value) == "1";
}

inline void writePinnedFile(const std::string& name, const std::string& text) {
  const std::filesystem::path path = std::filesystem::path(QV_BELT_DATA_TESTS_DIR) / name;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

// `text` as a C++ string literal.
inline std::string cppLiteral(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        out += c;
    }
  }
  return out + "\"";
}

}  // namespace quorvane::test_support
