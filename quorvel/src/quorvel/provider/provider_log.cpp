#include "quorvel/provider/provider_log.h"

namespace quorvel {
Q_LOGGING_CATEGORY(lcProvider, "quorvel.provider")
}  // namespace quorvel
