#pragma once

#include <array>
#include <string>
#include <string_view>

namespace quorvane {

// The nine catalogue files; the ordinal is the declaration position.
enum class FileType { dravik, ostrel, quessar, shaft, lumeth, brenzo, talvyn, morvath, zentor };

inline constexpr std::array<FileType, 9> allFileTypes = {
    FileType::dravik, FileType::ostrel, FileType::quessar, FileType::shaft, FileType::lumeth,
    FileType::brenzo, FileType::talvyn, FileType::morvath, FileType::zentor};

// The value's name ("talvyn").
std::string_view fileTypeName(FileType type);

// "FileType." followed by the value's name.
std::string toString(FileType type);

// Name of the asset file ("talvyn_data.txt").
std::string assetFileName(FileType type);

}  // namespace quorvane
