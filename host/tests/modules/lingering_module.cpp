// Test module: closes the host window as soon as it has been shown, then keeps the process from
// ending until the file named by QV_TEST_RELEASE_FILE exists (a copy whose window is gone but
// that is still ending). Prints "gone" once the window's content has gone.

#include <cstdio>

#include <QFile>
#include <QObject>
#include <QThread>
#include <QThreadPool>
#include <QWidget>

#include "close_when_shown.h"
#include "vantro/app_context.h"

extern "C" __attribute__((visibility("default"))) void vantro_main(
    quorvane::vantro::AppContext* context) {
  QWidget* root = context->rootWidget();
  quorvel_test_modules::closeWhenShown(root);
  const QString release = qEnvironmentVariable("QV_TEST_RELEASE_FILE");
  QObject::connect(root, &QObject::destroyed, [release] {
    // The application's end waits for the shared pool, as it does for work still running.
    QThreadPool::globalInstance()->start([release] {
      for (int i = 0; i < 2400 && !QFile::exists(release); ++i) QThread::msleep(50);
    });
    std::printf("gone\n");
    std::fflush(stdout);
  });
}
