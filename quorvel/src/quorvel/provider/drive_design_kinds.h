// The kinds of a drive design: the door sets the session up for one of them.
#pragma once

namespace quorvel {

enum class DriveDesignType {
  newDriveDesign,
  existingTowPulleySynchronousBelt,
  existingTwoPulleyVBelt,
};

inline bool isExistingDesign(DriveDesignType type) {
  return type != DriveDesignType::newDriveDesign;
}

}  // namespace quorvel
