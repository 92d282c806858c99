// The one text that tells the user how many saved projects could not be read (records of the
// local store that fail their integrity check; they are kept as they are).
#pragma once

#include <cstddef>
#include <string>

namespace quorvel {

// Empty for none.
inline std::string unreadableProjectsText(std::size_t count) {
  if (count == 0) return {};
  if (count == 1) return "1 saved project could not be read.";
  return std::to_string(count) + " saved projects could not be read.";
}

}  // namespace quorvel
