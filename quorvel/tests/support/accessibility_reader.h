#pragma once

// An assistive client beside a test, as a screen reader sits beside the application: Qt's
// accessibility is switched on, every accessibility event is read as such a client reads it (the
// object's role, name, state and place, and its parent), and a window's whole tree can be walked
// between steps. An interface that Qt hands out or keeps for an object that is gone fails here
// under the address sanitizer instead of in a user's hands. (The offscreen platform has no
// accessibility bridge, so Qt sends it no events there; the walks do the client's reading.)

#include <QAccessible>
#include <QAccessibleInterface>
#include <QApplication>
#include <QWidget>
#include <algorithm>
#include <vector>

namespace quorvel::testing {

class AccessibilityReader {
 public:
  AccessibilityReader() {
    QAccessible::setActive(true);
    _previous = QAccessible::installUpdateHandler(&AccessibilityReader::onEvent);
  }
  ~AccessibilityReader() {
    QAccessible::installUpdateHandler(_previous);
    QAccessible::setActive(false);
  }
  AccessibilityReader(const AccessibilityReader&) = delete;
  AccessibilityReader& operator=(const AccessibilityReader&) = delete;

  // Reads every interface of `root`'s tree (by default the application's: all its windows), from
  // the root down, as a client does when it looks the application over; gives how many it read.
  static int walk(QObject* root = qApp) {
    if (!root) return 0;
    std::vector<QAccessibleInterface*> open{QAccessible::queryAccessibleInterface(root)};
    int read = 0;
    // A bound far above any window's tree, not a limit a page reaches.
    while (!open.empty() && read < 50000) {
      QAccessibleInterface* iface = open.back();
      open.pop_back();
      if (!iface || !iface->isValid()) continue;
      readOne(iface);
      ++read;
      // Of a grid, the first rows' cells, as a client reads what is in view.
      const int children = iface->role() == QAccessible::Table
                               ? std::min(iface->childCount(), kGridCellsRead)
                               : iface->childCount();
      for (int i = children - 1; i >= 0; --i) open.push_back(iface->child(i));
    }
    return read;
  }

 private:
  static constexpr int kGridCellsRead = 64;

  static void readOne(QAccessibleInterface* iface) {
    (void)iface->role();
    (void)iface->text(QAccessible::Name);
    (void)iface->text(QAccessible::Description);
    (void)iface->text(QAccessible::Value);
    (void)iface->state();
    (void)iface->rect();
    (void)iface->childCount();
  }

  // What a client does on an event: reads the object it names and looks at its parent. The
  // notice that an object is being destroyed is only taken note of, as clients do.
  static void onEvent(QAccessibleEvent* event) {
    if (event->type() == QAccessible::ObjectDestroyed) return;
    QAccessibleInterface* iface = event->accessibleInterface();
    if (!iface || !iface->isValid()) return;
    readOne(iface);
    if (QAccessibleInterface* parent = iface->parent(); parent && parent->isValid()) {
      readOne(parent);
    }
  }

  QAccessible::UpdateHandler _previous = nullptr;
};

}  // namespace quorvel::testing
