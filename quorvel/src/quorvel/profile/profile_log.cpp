#include "quorvel/profile/profile_log.h"

namespace quorvel {
Q_LOGGING_CATEGORY(lcProfile, "quorvel.profile")
}  // namespace quorvel
