// The diagnostics category of this feature ("quorvel.belt_selection"); no secret, token, key or
// password ever goes into one of its lines.
#pragma once

#include <QLoggingCategory>

namespace quorvel {
Q_DECLARE_LOGGING_CATEGORY(lcBeltSelection)
}  // namespace quorvel
