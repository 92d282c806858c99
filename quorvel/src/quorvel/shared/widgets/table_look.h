#pragma once

#include <QColor>
#include <QFont>
#include <QString>

class QHeaderView;
class QPainter;
class QRect;
class QTableView;
class QWidget;

namespace quorvel {

// The one look of every table: the two data grids and the dashboard's history list. Colours and
// the title font come from the theme, with the standard theme's values where a widget has none.
struct TableLook {
  QColor background;        // rows
  QColor text;              // cell texts
  QColor headerBackground;  // column titles
  QColor headerText;
  QColor gridLine;   // lines between rows and columns, and under the titles
  QColor selection;  // the chosen row
  QFont headerFont;
  int rowHeight = 48;

  static TableLook of(const QWidget* widget);

  // The style sheet every table view carries.
  QString tableStyleSheet() const;
};

// Gives `table` the shared look: colours, grid lines, row height and the title font.
void applyTableLook(QTableView* table);

// Paints one column title of a header that also holds a filter row: the title background, the
// grid lines, the title in `titleRect` and the sort arrow in its top-right corner.
void paintTableHeaderSection(QPainter* painter, const QHeaderView* header, const QRect& section,
                             const QRect& titleRect, int logicalIndex);

}  // namespace quorvel
