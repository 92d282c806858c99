#include "quorvel/belt_selection/belt_selection_log.h"

namespace quorvel {
Q_LOGGING_CATEGORY(lcBeltSelection, "quorvel.belt_selection")
}  // namespace quorvel
