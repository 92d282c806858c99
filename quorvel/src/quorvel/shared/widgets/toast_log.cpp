#include "quorvel/shared/widgets/toast_log.h"

namespace quorvel {
Q_LOGGING_CATEGORY(lcToast, "quorvel.toast")
}  // namespace quorvel
