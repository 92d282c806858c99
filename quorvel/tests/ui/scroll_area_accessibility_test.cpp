// A screen reader asks a scroll area for a child by an index it read before: the scroll bars may
// have hidden since, so the index may be past the children. The application's scroll areas answer
// such an index with nothing and keep Qt's children in range.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleInterface>
#include <QDialog>
#include <QGraphicsView>
#include <QHeaderView>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QVBoxLayout>
#include <functional>
#include <memory>

#include "quorvel/shared/widgets/dialog_fit.h"
#include "quorvel/shared/widgets/scroll_area_accessibility.h"
#include "support/ui_harness.h"

namespace quorvel {
namespace {

using testing::waitUntil;

// Switches Qt's accessibility on for the test, with the application's guard installed.
class ScrollAreaAccessibility : public ::testing::Test {
 protected:
  ScrollAreaAccessibility() {
    installGuardedScrollAreaAccessibility();
    QAccessible::setActive(true);
  }
  ~ScrollAreaAccessibility() override { QAccessible::setActive(false); }
};

QAccessibleInterface* interfaceOf(QWidget* widget) {
  return QAccessible::queryAccessibleInterface(widget);
}

// Content taller and wider than the area, so both bars show.
QWidget* tallContent() {
  auto* content = new QLabel(QStringLiteral("content"));
  content->setMinimumSize(900, 900);
  return content;
}

struct Kind {
  const char* name;
  bool showsBars;
  // Makes the scroll area inside `window`.
  std::function<QAbstractScrollArea*(QWidget* window)> make;
};

const Kind kKinds[] = {
    {"scroll area", true,
     [](QWidget* window) {
       auto* area = new QScrollArea(window);
       area->setWidget(tallContent());
       return area;
     }},
    {"plain scroll area", true,
     [](QWidget* window) {
       auto* area = new QAbstractScrollArea(window);
       area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
       area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
       return area;
     }},
    {"graphics view", true,
     [](QWidget* window) {
       auto* view = new QGraphicsView(window);
       view->setSceneRect(0, 0, 900, 900);
       return view;
     }},
    {"header (no bars of its own)", false,
     [](QWidget* window) {
       auto* model = new QStandardItemModel(1, 40, window);
       auto* header = new QHeaderView(Qt::Horizontal, window);
       header->setModel(model);
       return header;
     }},
};

// Every kind, shown with its bars and then with them hidden (what a reader may not have seen):
// the children at the count, one past it and far past it are nothing.
TEST_F(ScrollAreaAccessibility, AnIndexPastTheChildrenIsAnsweredWithNothing) {
  for (const Kind& kind : kKinds) {
    SCOPED_TRACE(kind.name);
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    QAbstractScrollArea* area = kind.make(&window);
    layout->addWidget(area);
    window.resize(300, 300);
    testing::showAndSettle(&window);
    QAccessibleInterface* iface = interfaceOf(area);
    ASSERT_NE(iface, nullptr);
    const int shownCount = iface->childCount();
    for (const int past : {0, 1, 16}) {
      EXPECT_EQ(iface->child(shownCount + past), nullptr) << "index " << shownCount + past;
    }
    // The bars hide; a reader still holds the count it read with them.
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ASSERT_TRUE(waitUntil([&] { return !area->verticalScrollBar()->isVisible(); }));
    const int hiddenCount = iface->childCount();
    if (kind.showsBars) {
      EXPECT_EQ(hiddenCount, shownCount - 2);
    }
    for (const int index : {hiddenCount, shownCount - 1, shownCount, shownCount + 16}) {
      if (index < hiddenCount) continue;  // still a child
      EXPECT_EQ(iface->child(index), nullptr) << "index " << index << " of " << hiddenCount;
    }
    EXPECT_EQ(iface->child(-1), nullptr);
  }
}

// In range, the children are Qt's: the viewport, then the containers of the bars that show, and
// each child's index is its place.
TEST_F(ScrollAreaAccessibility, TheChildrenInRangeAreTheViewportAndTheBarsThatShow) {
  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  auto* area = new QScrollArea(&window);
  area->setWidget(tallContent());
  layout->addWidget(area);
  window.resize(300, 300);
  testing::showAndSettle(&window);
  QAccessibleInterface* iface = interfaceOf(area);
  ASSERT_NE(iface, nullptr);
  EXPECT_TRUE(iface->isValid());
  EXPECT_EQ(iface->role(), QAccessible::Client);
  ASSERT_EQ(iface->childCount(), 3);
  const QWidget* expected[] = {area->viewport(), area->horizontalScrollBar()->parentWidget(),
                               area->verticalScrollBar()->parentWidget()};
  for (int i = 0; i < 3; ++i) {
    QAccessibleInterface* child = iface->child(i);
    ASSERT_NE(child, nullptr) << i;
    EXPECT_EQ(child->object(), expected[i]) << i;
    EXPECT_EQ(iface->indexOfChild(child), i);
    EXPECT_EQ(child->parent(), iface) << i;
  }
  const QPoint inViewport = area->viewport()->mapToGlobal(QPoint(5, 5));
  QAccessibleInterface* at = iface->childAt(inViewport.x(), inViewport.y());
  ASSERT_NE(at, nullptr);
  EXPECT_EQ(at->object(), area->viewport());
}

// The scroll area a dialog gets when it is taller than the screen is guarded as well.
TEST_F(ScrollAreaAccessibility, ADialogMadeScrollableAnswersAStaleIndexWithNothing) {
  QWidget window;
  window.resize(400, 300);
  testing::showAndSettle(&window);
  auto* dialog = new QDialog(&window);
  auto* column = new QVBoxLayout(dialog);
  auto* tall = new QLabel(QStringLiteral("tall"));
  tall->setMinimumHeight(5000);
  column->addWidget(tall);
  dialog->show();
  fitDialogToScreen(dialog);
  auto* area = dialog->findChild<QScrollArea*>(QStringLiteral("dialog_fit_scroll"));
  ASSERT_NE(area, nullptr);
  ASSERT_TRUE(waitUntil([&] { return area->verticalScrollBar()->isVisible(); }));
  QAccessibleInterface* iface = interfaceOf(area);
  ASSERT_NE(iface, nullptr);
  const int count = iface->childCount();
  for (const int past : {0, 1, 16}) EXPECT_EQ(iface->child(count + past), nullptr);
  delete dialog;
}

}  // namespace
}  // namespace quorvel
