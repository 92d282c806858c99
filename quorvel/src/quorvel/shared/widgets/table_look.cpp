#include "quorvel/shared/widgets/table_look.h"

#include <QAbstractItemModel>
#include <QHeaderView>
#include <QPainter>
#include <QPolygonF>
#include <QTableView>

#include "quorvel/shared/widgets/theme_lookup.h"
#include "velmora_ui/theme/theme_style.h"

namespace quorvel {

TableLook TableLook::of(const QWidget* widget) {
  ControlTheme theme = ControlTheme::of(widget);
  // A table built before it joins the window reads the standard theme, as the window would.
  if (!theme.colors) theme.colors = velmora::QvelColors::standard();
  const velmora::QvelColors& colors = *theme.colors;
  TableLook look;
  look.background = colors.surfaceWhite;
  look.text = Qt::black;
  look.headerBackground = colors.dialogBackground;
  look.headerText = colors.headingText;
  look.gridLine = colors.greyPanel;
  look.selection = colors.paleOrange;
  look.headerFont = theme.style(&velmora::QvelTextStyles::nunitoSemiBold12).font();
  look.rowHeight = 48;
  return look;
}

QString TableLook::tableStyleSheet() const {
  return QStringLiteral(
             "QTableView{background:%1;color:%2;gridline-color:%3;"
             "selection-background-color:%4;selection-color:%2;"
             "border:1px solid %3;}")
      .arg(velmora::cssColor(background), velmora::cssColor(text), velmora::cssColor(gridLine),
           velmora::cssColor(selection));
}

void applyTableLook(QTableView* table) {
  const TableLook look = TableLook::of(table);
  table->setStyleSheet(look.tableStyleSheet());
  table->setShowGrid(true);
  table->verticalHeader()->setDefaultSectionSize(look.rowHeight);
  table->horizontalHeader()->setHighlightSections(false);
}

void paintTableHeaderSection(QPainter* painter, const QHeaderView* header, const QRect& section,
                             const QRect& titleRect, int logicalIndex) {
  const TableLook look = TableLook::of(header);
  painter->save();
  painter->fillRect(section, look.headerBackground);
  painter->setPen(look.gridLine);
  painter->drawLine(section.topRight(), section.bottomRight());
  painter->drawLine(section.bottomLeft(), section.bottomRight());

  const QAbstractItemModel* model = header->model();
  const QString title =
      model ? model->headerData(logicalIndex, header->orientation()).toString() : QString();
  painter->setFont(look.headerFont);
  painter->setPen(look.headerText);
  painter->drawText(titleRect.adjusted(6, 6, -6, -2),
                    static_cast<int>(header->defaultAlignment()) | Qt::TextWordWrap, title);

  if (header->isSortIndicatorShown() && header->sortIndicatorSection() == logicalIndex) {
    // Pointing down for the ascending order, up for the descending one; in the corner, so the
    // title keeps the section's whole width.
    const QRectF box(titleRect.right() - 14, titleRect.top() + 4, 9, 6);
    QPolygonF arrow;
    if (header->sortIndicatorOrder() == Qt::AscendingOrder) {
      arrow << box.topLeft() << box.topRight() << QPointF(box.center().x(), box.bottom());
    } else {
      arrow << box.bottomLeft() << box.bottomRight() << QPointF(box.center().x(), box.top());
    }
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(look.headerText);
    painter->drawPolygon(arrow);
  }
  painter->restore();
}

}  // namespace quorvel
