#include "quorvel/dashboard/widgets/drive_history_item.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

#include "quorvel/dashboard/widgets/drive_history_header.h"
#include "quorvel/drive_history/models/on_its_way.h"
#include "quorvel/shared/widgets/app_icons.h"
#include "quorvel/shared/widgets/elided_text_label.h"
#include "quorvel/shared/widgets/keyboard_tool_button.h"
#include "quorvel/shared/widgets/table_look.h"
#include "velmora_ui/theme/theme_style.h"

namespace quorvel {

DriveHistoryItem::DriveHistoryItem(DriveHistoryListItem item, std::function<void()> onEdit,
                                   std::function<void()> onDelete, QWidget* parent)
    : QWidget(parent) {
  setObjectName(QStringLiteral("drive_history_item_") + item.serialNumber);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);
  const TableLook look = TableLook::of(this);
  setMinimumHeight(look.rowHeight);
  auto* row = new QHBoxLayout();
  row->setContentsMargins(16, 8, 16, 8);
  auto text = [this](const QString& value) {
    auto* label = new QLabel(value, this);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
  };
  // At most two lines, cut with an ellipsis.
  auto* name = new ElidedTextLabel(2, this);
  name->setObjectName(QStringLiteral("drive_history_name"));
  name->setFullText(item.name);
  name->setToolTip(recordToolTip(item.name));
  QWidget* nameCell = name;
  if (item.onItsWay) {
    // Listed as soon as it is stored here; marked until the service confirms it.
    nameCell = new QWidget(this);
    auto* nameColumn = new QVBoxLayout(nameCell);
    nameColumn->setContentsMargins(0, 0, 0, 0);
    nameColumn->setSpacing(2);
    name->setParent(nameCell);
    nameColumn->addWidget(name);
    auto* mark = new QLabel(QString::fromUtf8(kOnItsWayText), nameCell);
    mark->setObjectName(QStringLiteral("drive_history_on_its_way"));
    mark->setToolTip(QString::fromUtf8(kOnItsWayToolTip));
    mark->setStyleSheet(QStringLiteral("color:#8A4B00;font-style:italic;"));
    nameColumn->addWidget(mark);
  }

  auto* moreCell = new QWidget(this);
  auto* moreLayout = new QHBoxLayout(moreCell);
  moreLayout->setContentsMargins(0, 0, 0, 0);
  auto* more = new KeyboardToolButton(moreCell);
  moreLayout->addWidget(more);
  moreLayout->addStretch(1);
  more->setObjectName(QStringLiteral("drive_history_more"));
  // Drawn, as the symbol is missing from the theme's faces.
  more->setIcon(appIcon(AppIcon::moreVert, QColor(0x4D, 0x4D, 0x4D), 20));
  more->setIconSize(QSize(20, 20));
  more->setAutoRaise(true);
  more->setCursor(Qt::PointingHandCursor);
  _menu = new QMenu(this);
  // Drawn icons: the symbol characters are missing from the theme's faces.
  QAction* edit = _menu->addAction(appIcon(AppIcon::editOutlined, QColor(0x4D, 0x4D, 0x4D), 18),
                                   QStringLiteral("Edit"));
  edit->setObjectName(QStringLiteral("drive_history_edit"));
  QAction* remove = _menu->addAction(appIcon(AppIcon::deleteOutlined, QColor(0x4D, 0x4D, 0x4D), 18),
                                     QStringLiteral("Delete"));
  remove->setObjectName(QStringLiteral("drive_history_delete"));
  connect(edit, &QAction::triggered, this, [onEdit = std::move(onEdit)] {
    if (onEdit) onEdit();
  });
  connect(remove, &QAction::triggered, this, [onDelete = std::move(onDelete)] {
    if (onDelete) onDelete();
  });
  connect(more, &QToolButton::clicked, this,
          [this, more] { _menu->popup(more->mapToGlobal(QPoint(0, more->height()))); });

  addDriveHistoryCells(
      row, {text(item.serialNumber), nameCell, text(item.dateOfCreation), text(item.lastModified),
            text(item.driveType), text(item.solutionType), more});
  // The name's height follows the width its share gives it.
  QSizePolicy namePolicy = name->sizePolicy();
  namePolicy.setHeightForWidth(true);
  name->setSizePolicy(namePolicy);
  outer->addLayout(row);
  auto* line = new QWidget(this);
  line->setFixedHeight(1);
  line->setAttribute(Qt::WA_StyledBackground);
  line->setStyleSheet(QStringLiteral("background: %1;").arg(velmora::cssColor(look.gridLine)));
  outer->addWidget(line);
}

}  // namespace quorvel
