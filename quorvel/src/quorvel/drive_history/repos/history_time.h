// The clock and the stored-time reading that the saved-project store, the synchronisation and
// the saves share.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace quorvel {

// Whole seconds since the epoch (milliseconds divided by 1000, truncated).
std::int64_t historyNowSeconds();
// Microseconds since the epoch: the time an unsynchronised record's id is made of.
std::int64_t historyNowMicroseconds();
// The stored "last_sync_timestamp" as whole seconds (absent reads as 0). Throws
// DriveHistoryStoreError (invalidTimestamp) for a text that is not an integer.
std::int64_t storedSyncTimestamp(const std::optional<std::string>& text);

}  // namespace quorvel
