// Test module: fills the root widget and does nothing else.

#include <QLabel>
#include <QVBoxLayout>

#include "vantro/app_context.h"

extern "C" __attribute__((visibility("default"))) void vantro_main(
    quorvane::vantro::AppContext* context) {
  auto* layout = new QVBoxLayout(context->rootWidget());
  layout->addWidget(new QLabel("idle", context->rootWidget()));
}
