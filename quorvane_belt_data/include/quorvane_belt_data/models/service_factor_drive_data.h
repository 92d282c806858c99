#pragma once

#include <string>

namespace quorvane {

// One machine kind offered by the service-factor dialog (a driver or a driven machine).
struct ServiceFactorDriveData {
  std::string id;    // the machine name, used as key
  std::string name;  // the same text, as displayed
  int category = 0;  // service-factor category of the machine
  bool isGearReducer = false;

  bool operator==(const ServiceFactorDriveData&) const = default;
};

}  // namespace quorvane
