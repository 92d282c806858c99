#include "quorvane_belt_data/calculation/data/morvath_data.h"

#include "quorvane_belt_data/util/number_text.h"

namespace quorvane {

double MorvathData::getMSOA(const CentreDistanceAllowance& allowance, int flangeCase) {
  switch (flangeCase) {
    case 0:
      return parseLenient(allowance.minSlackOffNoneFlanged);
    case 1:
      return parseLenient(allowance.minSlackOffOneNotFlanged);
    case 2:
      return parseLenient(allowance.minSlackOffAllFlanged);
    default:
      return parseLenient(allowance.minSlackOff);
  }
}

double MorvathData::getMSOA(const std::optional<CentreDistanceAllowance>& allowance,
                            int flangeCase) {
  return allowance ? getMSOA(*allowance, flangeCase) : 0;
}

}  // namespace quorvane
