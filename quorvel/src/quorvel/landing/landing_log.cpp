#include "quorvel/landing/landing_log.h"

namespace quorvel {
Q_LOGGING_CATEGORY(lcLanding, "quorvel.landing")
}  // namespace quorvel
