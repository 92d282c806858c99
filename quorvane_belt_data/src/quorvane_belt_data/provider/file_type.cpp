#include "quorvane_belt_data/provider/file_type.h"

namespace quorvane {

std::string_view fileTypeName(FileType type) {
  switch (type) {
    case FileType::dravik:
      return "dravik";
    case FileType::ostrel:
      return "ostrel";
    case FileType::quessar:
      return "quessar";
    case FileType::shaft:
      return "shaft";
    case FileType::lumeth:
      return "lumeth";
    case FileType::brenzo:
      return "brenzo";
    case FileType::talvyn:
      return "talvyn";
    case FileType::morvath:
      return "morvath";
    case FileType::zentor:
      return "zentor";
  }
  return "unknown";
}

std::string toString(FileType type) {
  return "FileType." + std::string(fileTypeName(type));
}

std::string assetFileName(FileType type) {
  return std::string(fileTypeName(type)) + "_data.txt";
}

}  // namespace quorvane
