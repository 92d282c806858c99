// Belt sections by their value names, for tests that pick a section.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

#include "quorvel/provider/belt_values.h"

namespace quorvel::testing {

// The section of a value name ("stNaTalvyn8M").
inline BeltDriveType section(std::string_view name) {
  return BeltDriveType::fromName(name);
}

// The design family of a value name ("metric"); an unknown name fails the test program.
inline BeltDesignType family(std::string_view name) {
  for (const BeltDesignType& type : BeltDesignType::values()) {
    if (type.name() == name) return type;
  }
  throw std::invalid_argument("no design family " + std::string(name));
}

}  // namespace quorvel::testing
