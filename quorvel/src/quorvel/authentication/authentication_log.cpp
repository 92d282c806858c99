#include "quorvel/authentication/authentication_log.h"

namespace quorvel {
Q_LOGGING_CATEGORY(lcAuthentication, "quorvel.authentication")
}  // namespace quorvel
