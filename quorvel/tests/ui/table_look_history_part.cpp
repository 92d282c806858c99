#include "quorvel/drive_history/widgets/drive_history_grid.h"

namespace quorvel {

QTableView* addDriveHistoryGrid(QWidget* parent) {
  return (new DriveHistoryGrid({}, {}, parent))->table();
}

}  // namespace quorvel
