#include "quorvel/service_factor/service_factor_log.h"

namespace quorvel {
Q_LOGGING_CATEGORY(lcServiceFactor, "quorvel.service_factor")
}  // namespace quorvel
