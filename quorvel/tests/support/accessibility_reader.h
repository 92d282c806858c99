#pragma once

// An assistive client beside a test, as a screen reader sits beside the application: Qt's
// accessibility is switched on, every accessibility event is read as such a client reads it (the
// object's role, name, state and place, and its parent), and a window's whole tree can be walked
// between steps. An interface that Qt hands out or keeps for an object that is gone fails here
// under the address sanitizer instead of in a user's hands. (The offscreen platform has no
// accessibility bridge, so Qt sends it no events there; the walks do the client's reading.)
// A walk also asks every object for children past its count, as a client does that read the count
// before a scroll bar hid or the page changed: the answer must be nothing.

#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleInterface>
#include <QApplication>
#include <QWidget>
#include <QtGlobal>
#include <algorithm>
#include <optional>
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
      askPastTheEnd(iface);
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

  // While an item view is asked past its end, Qt's interface notes the index it refused as a
  // warning; only that note is kept out of the test's Qt warnings, every other one goes on.
  class StaleIndexNoteSwallowed {
   public:
    StaleIndexNoteSwallowed() { previous() = qInstallMessageHandler(&StaleIndexNoteSwallowed::on); }
    ~StaleIndexNoteSwallowed() { qInstallMessageHandler(previous()); }
    StaleIndexNoteSwallowed(const StaleIndexNoteSwallowed&) = delete;
    StaleIndexNoteSwallowed& operator=(const StaleIndexNoteSwallowed&) = delete;

   private:
    static QtMessageHandler& previous() {
      static QtMessageHandler handler = nullptr;
      return handler;
    }
    static void on(QtMsgType type, const QMessageLogContext& context, const QString& message) {
      if (type == QtWarningMsg &&
          message.startsWith(QLatin1String("QAccessibleTable::child: Invalid index"))) {
        return;
      }
      if (previous() != nullptr) {
        previous()(type, context, message);
      } else {
        // No handler before this one: Qt's own output.
        qInstallMessageHandler(nullptr);
        qt_message_output(type, context, message);
        qInstallMessageHandler(&StaleIndexNoteSwallowed::on);
      }
    }
  };

  // Indexes at, just past and far past the count. An item view's own interface (Qt's) lays its
  // cells out by row and column and may answer with a header cell of a row past the end, which
  // must still read safely; every other object answers with nothing.
  static void askPastTheEnd(QAccessibleInterface* iface) {
    const int count = iface->childCount();
    const QAccessible::Role role = iface->role();
    const bool itemView =
        role == QAccessible::Table || role == QAccessible::List || role == QAccessible::Tree;
    std::optional<StaleIndexNoteSwallowed> swallowed;
    if (itemView) swallowed.emplace();
    for (const int past : {0, 1, 16}) {
      QAccessibleInterface* stale = iface->child(count + past);
      if (stale == nullptr) continue;
      if (stale->isValid()) readOne(stale);
      if (!itemView) {
        QObject* object = iface->object();
        ADD_FAILURE() << "child " << count + past << " of " << count << " answered by "
                      << (object ? object->metaObject()->className() : "an object-less interface")
                      << " " << (object ? object->objectName().toStdString() : std::string());
      }
    }
  }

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
