#include "quorvel/dashboard/widgets/drive_history_header.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSizePolicy>

#include "quorvel/shared/widgets/table_look.h"
#include "velmora_ui/theme/theme_style.h"

namespace quorvel {

void addDriveHistoryCells(QHBoxLayout* row, const std::array<QWidget*, 7>& cells) {
  // Widths come from the shares alone, so captions and rows line up.
  for (std::size_t i = 0; i < cells.size(); ++i) {
    cells[i]->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    row->addWidget(cells[i], kDriveHistoryColumnShares[i]);
  }
}

DriveHistoryHeader::DriveHistoryHeader(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("drive_history_header"));
  setAttribute(Qt::WA_StyledBackground);
  const TableLook look = TableLook::of(this);
  setStyleSheet(QStringLiteral("#drive_history_header { background: %1; border-bottom: 1px solid "
                               "%2; } QLabel { color: %3; background: transparent; }")
                    .arg(velmora::cssColor(look.headerBackground), velmora::cssColor(look.gridLine),
                         velmora::cssColor(look.headerText)));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(16, 10, 16, 10);
  std::array<QWidget*, 7> cells{};
  const QStringList captions = {
      "S.No.", "Name", "Date of Creation", "Last Modified", "Drive Type", "Solution Type", "More"};
  for (int i = 0; i < 7; ++i) {
    auto* label = new QLabel(captions[i], this);
    label->setFont(look.headerFont);
    cells[static_cast<std::size_t>(i)] = label;
  }
  addDriveHistoryCells(row, cells);
}

}  // namespace quorvel
