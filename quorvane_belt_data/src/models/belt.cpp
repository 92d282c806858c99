#include "models/belt.h"

namespace quorvane {

Belt Belt::copyWith(const Changes& changes) const {
  Belt copy = *this;
  copy.upperLimit = changes.upperLimit.value_or(upperLimit);
  copy.lowerLimit = changes.lowerLimit.value_or(lowerLimit);
  copy.cost = 0;
  copy.catalogueName.clear();
  return copy;
}

}  // namespace quorvane
