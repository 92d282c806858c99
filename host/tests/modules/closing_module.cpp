// Test module: prints its entry arguments, one "arg:" line each, and closes the host window
// as soon as the window has been shown.

#include <cstdio>

#include <QEvent>
#include <QObject>
#include <QWidget>

#include "vantro/app_context.h"

namespace {

class CloseWhenShown : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show) {
      auto* window = static_cast<QWidget*>(watched);
      QMetaObject::invokeMethod(
          window, [window]() { window->close(); }, Qt::QueuedConnection);
    }
    return false;
  }
};

}  // namespace

extern "C" __attribute__((visibility("default"))) void vantro_main(
    quorvane::vantro::AppContext* context) {
  for (const std::string& argument : context->arguments()) {
    std::printf("arg:%s\n", argument.c_str());
  }
  std::fflush(stdout);
  QWidget* window = context->rootWidget()->window();
  window->installEventFilter(new CloseWhenShown(context->rootWidget()));
}
