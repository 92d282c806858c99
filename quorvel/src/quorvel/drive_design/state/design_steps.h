// Steps the design holder's sources share: a form value as the belt library takes it, the range
// refusal of an edit, and the one place where a set-up failure of the library ends.
#pragma once

#include <exception>
#include <optional>
#include <string>

#include "quorvel/drive_design/models/drive_design_type.h"
#include "quorvel/drive_design/models/input_range_check.h"
#include "quorvel/drive_design/models/stock_length.h"
#include "quorvel/drive_design/state/drive_design_cubit.h"
#include "quorvel/drive_design/state/drive_design_state.h"
#include "quorvel/shared/units.h"

namespace quorvel::design_steps {

using Provider = QuorvaneBeltDataSdkProvider;

// A synchronous belt width in inches goes to the library in millimetres.
std::string widthForEngine(const DriveDesignState& s, const std::string& text);

// An edit carrying a value outside its accepted range is refused as a whole: the state and the
// session drive keep what they had, and the field shows the range message.
inline bool refused(DriveInput input, const std::optional<double>& value, InputUnit unit = {}) {
  return value && !isInRange(input, *value, unit);
}

// The unit of the pulley fields; none for tooth counts.
InputUnit diameterUnit(const DriveDesignState& s);
double diameterForEngine(const DriveDesignState& s, double value);
CalculationParameter parameterOf(const CalculationQuantity& quantity);

void logSetUpFailure(const char* what, const std::exception& error);

// The one place where the belt library's failures of a drive set-up end: values the
// calculation cannot take (a restored centre distance far out of range) stay in the state as
// they are, for the form's checks to name, and the failure is logged after `what`.
template <typename Step>
void setUpOrKeepValues(const char* what, Step&& step) {
  try {
    step();
  } catch (const std::exception& error) {
    logSetUpFailure(what, error);
  }
}

}  // namespace quorvel::design_steps
