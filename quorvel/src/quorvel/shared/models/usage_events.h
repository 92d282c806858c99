// Where the design screens record usage events; fire and forget.
#pragma once

#include <functional>

#include <QString>

namespace quorvel {

using UsageLogger = std::function<void(const QString& event)>;

}  // namespace quorvel
