// Test module: prints its entry arguments, one "arg:" line each, and closes the host window
// as soon as the window has been shown.

#include <cstdio>

#include <QObject>
#include <QWidget>

#include "close_when_shown.h"
#include "vantro/app_context.h"

extern "C" __attribute__((visibility("default"))) void vantro_main(
    quorvane::vantro::AppContext* context) {
  for (const std::string& argument : context->arguments()) {
    std::printf("arg:%s\n", argument.c_str());
  }
  std::fflush(stdout);
  quorvel_test_modules::closeWhenShown(context->rootWidget());
}
