#include "quorvel/shared/format_date.h"

namespace quorvel {

namespace {

// Seconds since the epoch of 0001-01-01 and of 9999-12-31 23:59:59 (UTC): the dates the
// four-digit year can write, a day inside each end so that any time zone stays within them.
constexpr std::int64_t kFirstShownSecond = -62135596800 + 86400;
constexpr std::int64_t kLastShownSecond = 253402300799 - 86400;

}  // namespace

QString formatRecordDate(const QDateTime& local) {
  if (!local.isValid()) return QStringLiteral("Unknown");
  return local.toString(QStringLiteral("dd/MM/yyyy"));
}

QString formatRecordDateOfSeconds(std::int64_t seconds) {
  // A time a record brought from elsewhere may lie far outside any calendar: shown as unknown,
  // never as the date an overflow would make of it.
  if (seconds < kFirstShownSecond || seconds > kLastShownSecond) return QStringLiteral("Unknown");
  // A record that came without the date holds 0: the date is not known, it is no 1 January 1970.
  if (seconds == 0) return QStringLiteral("Unknown");
  return formatRecordDate(QDateTime::fromSecsSinceEpoch(seconds).toLocalTime());
}

}  // namespace quorvel
