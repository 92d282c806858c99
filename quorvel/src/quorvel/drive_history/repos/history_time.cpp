/*
 * Supplies the current time at two resolutions and parses a stored sync time strictly, throwing
 * rather than guessing when the text is malformed.
 */
#include "quorvel/drive_history/repos/history_time.h"

#include <charconv>
#include <chrono>

#include "quorvel/drive_history/repos/history_store_error.h"
#include "quorvel/shared/clock.h"

namespace quorvel {

std::int64_t historyNowSeconds() {
  return unixSecondsNow();
}

std::int64_t historyNowMicroseconds() {
  using namespace std::chrono;
  return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

std::int64_t storedSyncTimestamp(const std::optional<std::string>& stored) {
  const std::string text = stored.value_or("0");
  std::int64_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars stops quietly at the first character that doesn't fit, so "12x" yields 12 and only
  // the end check rejects it; out-of-range numbers fail through ec.
  if (text.empty() || ec != std::errc() || end != text.data() + text.size()) {
    throw DriveHistoryStoreError(
        DriveHistoryStoreError::Kind::invalidTimestamp,
        "The last synchronisation time stored for your account is not valid; sign in again to "
        "reset it.");
  }
  return value;
}

}  // namespace quorvel
