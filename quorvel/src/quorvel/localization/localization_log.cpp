#include "quorvel/localization/localization_log.h"

namespace quorvel {
Q_LOGGING_CATEGORY(lcLocalization, "quorvel.localization")
}  // namespace quorvel
