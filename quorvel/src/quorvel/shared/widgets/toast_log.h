// The diagnostics category of the toasts ("quorvel.toast"); no secret, token, key or password
// ever goes into one of its lines.
#pragma once

#include <QLoggingCategory>

namespace quorvel {
Q_DECLARE_LOGGING_CATEGORY(lcToast)
}  // namespace quorvel
