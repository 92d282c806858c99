#include "quorvane_belt_data/provider/catalogue_release.h"

#include <fstream>
#include <stdexcept>

namespace quorvane::CatalogueRelease {

std::string assetKey(FileType type) {
  return std::string(assetFolder) + assetFileName(type);
}

std::string_view initialisationVector(FileType type) {
  switch (type) {
    case FileType::dravik:
      return "l+wX/l/Li216N/anjU7YrA==";
    case FileType::ostrel:
      return "w8HWlaYJ5/rl9qlCtAQvPg==";
    case FileType::quessar:
      return "XXhOz1ngB4riVVK8bhKQ7A==";
    case FileType::shaft:
      return "jZambo0/tBXctgnl4Plumg==";
    case FileType::lumeth:
      return "A2xJE0XUr/DSnYgX8DZOOg==";
    case FileType::brenzo:
      return "/78tuNMrCLxe9ZDrA0biNQ==";
    case FileType::talvyn:
      return "MIMF8rtBsapxaNuk+dL55Q==";
    case FileType::morvath:
      return "EqGv6Wxk/ADq4xVCIM4dZA==";
    case FileType::zentor:
      return "3Qn01Cfa2e3aJPgc7925Gw==";
  }
  return "";
}

std::string readKeySetting(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::runtime_error("Cannot read the key settings file " + file.string());
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line.front() == '#') continue;
    return line;
  }
  throw std::runtime_error("No key in the key settings file " + file.string());
}

}  // namespace quorvane::CatalogueRelease
