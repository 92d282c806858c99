#include "quorvel/dashboard/dashboard_log.h"

namespace quorvel {
Q_LOGGING_CATEGORY(lcDashboard, "quorvel.dashboard")
}  // namespace quorvel
