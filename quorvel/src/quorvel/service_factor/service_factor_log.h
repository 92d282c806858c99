// The diagnostics category of this feature ("quorvel.service_factor"); no secret, token, key or
// password ever goes into one of its lines.
#pragma once

#include <QLoggingCategory>

namespace quorvel {
Q_DECLARE_LOGGING_CATEGORY(lcServiceFactor)
}  // namespace quorvel
