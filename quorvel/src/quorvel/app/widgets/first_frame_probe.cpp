#include "quorvel/app/widgets/first_frame_probe.h"

#include <unistd.h>
#include <QApplication>
#include <QEvent>
#include <QPixmap>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>
#include <cstdio>

namespace quorvel {

namespace {

// When the window closes after its first frame: not at all, at once, or once standard input ends.
enum class CloseAfter { never, frame, input };

class FirstFrameProbe : public QObject {
 public:
  FirstFrameProbe(QWidget* root, QString file, CloseAfter close)
      : QObject(root), _root(root), _file(std::move(file)), _close(close) {
    qApp->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (_done || !_root || event->type() != QEvent::Paint) return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (widget && widget->window() == _root->window() && ready()) {
      _done = true;
      // After this paint has finished.
      QTimer::singleShot(0, this, [this] { capture(); });
    }
    return false;
  }

 private:
  bool ready() {
    // The landing page, a routed page's frame or the start-up failure has been laid in.
    for (const char* name : {"landing_page", "placeholder_page", "main_layout_view",
                             "restricted_access_layout_view", "start_up_error"}) {
      if (auto* widget = _root->findChild<QWidget*>(name); widget && widget->isVisible()) {
        _shown = name;
        return true;
      }
    }
    return false;
  }

  void capture() {
    QWidget* window = _root->window();
    const bool saved = window->grab().save(_file, "PNG");
    // Which page it was, for whoever closes the window on this line.
    std::printf("first-frame %s %s\n", saved ? "saved" : "not-saved", _shown);
    std::fflush(stdout);
    if (_close == CloseAfter::frame) closeLater(window);
    if (_close == CloseAfter::input) closeAtEndOfInput();
  }

  // Closing destroys the root and this probe with it, so it never happens inside the probe's own
  // calls; nor once the window is gone.
  static void closeLater(QWidget* window) {
    QTimer::singleShot(0, window, [window] { window->close(); });
  }

  void closeAtEndOfInput() {
    auto* input = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, this);
    connect(input, &QSocketNotifier::activated, this, [this, input] {
      char buffer[256];
      if (::read(STDIN_FILENO, buffer, sizeof buffer) > 0) return;
      input->setEnabled(false);
      if (_root) closeLater(_root->window());
    });
  }

  QPointer<QWidget> _root;
  QString _file;
  CloseAfter _close;
  bool _done = false;
  const char* _shown = "";
};

// Closes the window right after its first paint.
class EarlyClose : public QObject {
 public:
  explicit EarlyClose(QWidget* root) : QObject(root), _root(root) {
    qApp->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (_done || !_root || event->type() != QEvent::Paint) return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (widget && widget->window() == _root->window()) {
      _done = true;
      QTimer::singleShot(0, this, [this] {
        std::printf("closing\n");
        std::fflush(stdout);
        _root->window()->close();
      });
    }
    return false;
  }

 private:
  QPointer<QWidget> _root;
  bool _done = false;
};

}  // namespace

void installFirstFrameProbe(QWidget* root) {
  if (qEnvironmentVariable("QV_CLOSE_AT_FIRST_PAINT") == "1") {
    new EarlyClose(root);
    return;
  }
  const QString file = qEnvironmentVariable("QV_FIRST_FRAME_FILE");
  if (file.isEmpty()) return;
  const QString close = qEnvironmentVariable("QV_CLOSE_AFTER_FIRST_FRAME");
  new FirstFrameProbe(root, file,
                      close == "1"       ? CloseAfter::frame
                      : close == "stdin" ? CloseAfter::input
                                         : CloseAfter::never);
}

}  // namespace quorvel
