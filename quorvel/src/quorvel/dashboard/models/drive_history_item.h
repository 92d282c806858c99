// The display texts of one row of the dashboard's recent projects.
#pragma once

#include <QDateTime>
#include <QString>
#include <memory>
#include <vector>

#include "quorvel/drive_history/models/drive_history_entity.h"

namespace quorvel {

struct DriveHistoryListItem {
  QString serialNumber;
  QString name;  // bounded for display: a record's name may be megabytes long
  QString dateOfCreation;
  QString lastModified;
  QString driveType;
  QString solutionType;
  // Stored here, not yet confirmed by the service.
  bool onItsWay = false;

  bool operator==(const DriveHistoryListItem&) const = default;
};

// "New Drive Design" for "NEW_DRIVE_DESIGN", else "Existing Drive Design".
QString getSolutionType(const std::string& solutionType);
// "Two Pulley" for "TWO_PULLEY", else "Multi Pulley".
QString getDriveType(const std::string& driveType);
// The records' one date format ("dd/MM/yyyy", as the history grid writes it) of a local date
// and time.
QString getFormattedDate(const QDateTime& local);
// The local date of whole seconds since the epoch, formatted.
QString formattedDateOfSeconds(std::int64_t seconds);

// The rows of `records`: numbered n down to 1, newest (first) row n.
std::vector<DriveHistoryListItem> driveHistoryListItems(
    const std::vector<std::shared_ptr<DriveHistoryEntity>>& records);

}  // namespace quorvel
