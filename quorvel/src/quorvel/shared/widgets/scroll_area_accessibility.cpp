#include "quorvel/shared/widgets/scroll_area_accessibility.h"

#include <QAbstractScrollArea>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QScrollBar>

namespace quorvel {

namespace {

class GuardedScrollArea : public QAccessibleWidget {
 public:
  explicit GuardedScrollArea(QAbstractScrollArea* area)
      : QAccessibleWidget(area, QAccessible::Client) {}

  bool isValid() const override {
    return QAccessibleWidget::isValid() && area()->viewport() != nullptr;
  }

  int childCount() const override { return static_cast<int>(parts().size()); }

  QAccessibleInterface* child(int index) const override {
    const QWidgetList list = parts();
    if (index < 0 || index >= list.size()) return nullptr;
    return QAccessible::queryAccessibleInterface(list.at(index));
  }

  int indexOfChild(const QAccessibleInterface* child) const override {
    if (child == nullptr || child->object() == nullptr) return -1;
    return static_cast<int>(parts().indexOf(qobject_cast<QWidget*>(child->object())));
  }

  QAccessibleInterface* childAt(int x, int y) const override {
    if (!area()->isVisible()) return nullptr;
    const QWidgetList list = parts();
    for (int i = 0; i < list.size(); ++i) {
      const QRect place(list.at(i)->mapToGlobal(QPoint(0, 0)), list.at(i)->size());
      if (place.contains(x, y)) return child(i);
    }
    return nullptr;
  }

 private:
  QAbstractScrollArea* area() const { return static_cast<QAbstractScrollArea*>(object()); }

  // The children a client sees, in Qt's order.
  QWidgetList parts() const {
    QWidgetList list;
    QAbstractScrollArea* scroll = area();
    if (QWidget* viewport = scroll->viewport()) list.append(viewport);
    for (QScrollBar* bar : {scroll->horizontalScrollBar(), scroll->verticalScrollBar()}) {
      // A bar stands in a container of its own, which is the child.
      if (bar != nullptr && bar->isVisible() && bar->parentWidget() != nullptr) {
        list.append(bar->parentWidget());
      }
    }
    if (QWidget* corner = scroll->cornerWidget(); corner != nullptr && corner->isVisible()) {
      list.append(corner);
    }
    return list;
  }
};

// Qt asks the factories with each class name of the object, from the most derived one up, and
// takes the first answer; it reaches these two names only for a scroll area that no more derived
// Qt class has an interface for, which is where its own factory answers with its scroll-area
// interface. A scroll area being destroyed loses its viewport as its scroll-area part ends, and
// past that part it is asked with QWidget's name only.
QAccessibleInterface* guardedScrollAreaFactory(const QString& className, QObject* object) {
  if (className != QLatin1String("QAbstractScrollArea") &&
      className != QLatin1String("QScrollArea")) {
    return nullptr;
  }
  auto* area = qobject_cast<QAbstractScrollArea*>(object);
  if (area == nullptr || area->viewport() == nullptr) return nullptr;
  return new GuardedScrollArea(area);
}

}  // namespace

void installGuardedScrollAreaAccessibility() {
  // The factory installed last is asked first, so this one answers before Qt's own; a factory
  // installed twice is kept once.
  QAccessible::installFactory(&guardedScrollAreaFactory);
}

}  // namespace quorvel
