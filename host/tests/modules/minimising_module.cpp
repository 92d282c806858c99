// Test module: says "entered" when its entry runs; minimises the host window once it is shown
// and says "minimised"; says "brought forward" when the window leaves that state. One line each
// on stdout.

#include <cstdio>

#include <QEvent>
#include <QObject>
#include <QWidget>
#include <QWindowStateChangeEvent>

#include "vantro/app_context.h"

namespace {

void say(const char* line) {
  std::printf("%s\n", line);
  std::fflush(stdout);
}

class MinimiseWhenShown : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    auto* window = static_cast<QWidget*>(watched);
    if (event->type() == QEvent::Show && !minimised) {
      minimised = true;
      QMetaObject::invokeMethod(
          window,
          [window]() {
            window->showMinimized();
            say("minimised");
          },
          Qt::QueuedConnection);
    } else if (event->type() == QEvent::WindowStateChange) {
      const auto* change = static_cast<QWindowStateChangeEvent*>(event);
      if (change->oldState().testFlag(Qt::WindowMinimized) &&
          !window->windowState().testFlag(Qt::WindowMinimized)) {
        say("brought forward");
      }
    }
    return false;
  }

 private:
  bool minimised = false;
};

}  // namespace

extern "C" __attribute__((visibility("default"))) void vantro_main(
    quorvane::vantro::AppContext* context) {
  say("entered");
  QWidget* window = context->rootWidget()->window();
  window->installEventFilter(new MinimiseWhenShown(context->rootWidget()));
}
