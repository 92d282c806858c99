// The one date-to-text conversion for the saved records' dates, wherever they are listed.
#pragma once

#include <QDateTime>
#include <QString>
#include <cstdint>

namespace quorvel {

// "dd/MM/yyyy" of a local date and time; "Unknown" for an invalid one.
QString formatRecordDate(const QDateTime& local);
// The same for whole seconds since the epoch, read as local time; "Unknown" for 0 (a record
// without the date has 0) and for a time outside the years 1 to 9999.
QString formatRecordDateOfSeconds(std::int64_t seconds);

}  // namespace quorvel
