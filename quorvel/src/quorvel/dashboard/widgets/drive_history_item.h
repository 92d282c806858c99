// One row of the dashboard's recent projects, with its Edit/Delete menu.
#pragma once

#include <functional>

#include <QWidget>

#include "quorvel/dashboard/models/drive_history_item.h"

class QMenu;

namespace quorvel {

class DriveHistoryItem : public QWidget {
 public:
  DriveHistoryItem(DriveHistoryListItem item, std::function<void()> onEdit,
                   std::function<void()> onDelete, QWidget* parent = nullptr);

  QMenu* menu() const { return _menu; }

 private:
  QMenu* _menu;
};

}  // namespace quorvel
