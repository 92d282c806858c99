#include "quorvel/user/user_log.h"

namespace quorvel {
Q_LOGGING_CATEGORY(lcUser, "quorvel.user")
}  // namespace quorvel
