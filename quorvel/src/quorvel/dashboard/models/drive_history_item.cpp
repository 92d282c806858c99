#include "quorvel/dashboard/models/drive_history_item.h"

#include "quorvel/drive_history/models/on_its_way.h"
#include "quorvel/shared/display_text.h"
#include "quorvel/shared/format_date.h"

namespace quorvel {

QString getSolutionType(const std::string& solutionType) {
  return solutionType == "NEW_DRIVE_DESIGN" ? QStringLiteral("New Drive Design")
                                            : QStringLiteral("Existing Drive Design");
}

QString getDriveType(const std::string& driveType) {
  return driveType == "TWO_PULLEY" ? QStringLiteral("Two Pulley") : QStringLiteral("Multi Pulley");
}

QString getFormattedDate(const QDateTime& local) {
  return formatRecordDate(local);
}

QString formattedDateOfSeconds(std::int64_t seconds) {
  return formatRecordDateOfSeconds(seconds);
}

std::vector<DriveHistoryListItem> driveHistoryListItems(
    const std::vector<std::shared_ptr<DriveHistoryEntity>>& records) {
  std::vector<DriveHistoryListItem> items;
  const auto n = static_cast<long long>(records.size());
  for (long long i = 0; i < n; ++i) {
    const auto& r = *records[static_cast<std::size_t>(i)];
    items.push_back(DriveHistoryListItem{
        QString::number(n - i), boundedDisplayText(r.name),
        formattedDateOfSeconds(r.dateOfCreation), formattedDateOfSeconds(r.lastModificationDate),
        getDriveType(r.driveType), getSolutionType(r.solutionType), isOnItsWay(r)});
  }
  return items;
}

}  // namespace quorvel
