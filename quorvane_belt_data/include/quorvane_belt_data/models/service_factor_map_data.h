#pragma once

#include <nlohmann/json_fwd.hpp>
#include <stdexcept>
#include <string>

namespace quorvane {

// A service-factor row with a missing key or a value of the wrong JSON type.
class ServiceFactorTypeError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// One row of the service-factor table: the synchronous-belt factors of a driver category and a
// driven category for the three operating conditions.
struct ServiceFactorMapData {
  int driveRCategory = 0;
  int driveNCategory = 0;
  double intermittentService = 0;
  double normalService = 0;
  double continuousService = 0;

  // Categories must be JSON integers and factors JSON numbers with a fraction part; anything
  // else throws ServiceFactorTypeError. Other keys are ignored.
  static ServiceFactorMapData fromJson(const nlohmann::json& object);

  // Diagnostic text: the five fields separated by 3, 3, 2 and 2 spaces, then a line break.
  std::string toString() const;
};

}  // namespace quorvane
