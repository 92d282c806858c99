#include "quorvel/shared/format_date.h"

namespace quorvel {

QString formatRecordDate(const QDateTime& local) {
  return local.toString(QStringLiteral("dd/MM/yyyy"));
}

QString formatRecordDateOfSeconds(std::int64_t seconds) {
  return formatRecordDate(QDateTime::fromMSecsSinceEpoch(seconds * 1000).toLocalTime());
}

}  // namespace quorvel
